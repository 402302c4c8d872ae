#!/usr/bin/env python3
"""differential.py BIN_DIR CORPORA: every input of the ZIP and LZH listing fuzzers' corpora
given to our listing (list_archive) and to Debian's unzip -Z1 and lhasa l. Where the tool
accepts the bytes and our reader does not call them damaged, every name the tool lists must
be among ours: a name the tool would unpack that the check never saw is the fault this looks
for. Our reader may refuse more than the tool (the adapter then unpacks nothing), and may
read on where lhasa stops early. Ends with 1 on a mismatch."""

import os
import subprocess
import sys

DASHES = "---------- ----------- ------- ------ ------------ --------------------"


def ours(bin_dir, kind, path):
    run = subprocess.run([os.path.join(bin_dir, "list_archive"), kind, path],
                         capture_output=True, timeout=30)
    if run.returncode != 0:
        return None
    return run.stdout.decode("latin-1").splitlines()


def unzip_names(path):
    run = subprocess.run(["unzip", "-Z1", path], capture_output=True, timeout=30)
    if run.returncode != 0:
        return None
    return run.stdout.decode("latin-1").splitlines()


def lhasa_names(path):
    run = subprocess.run(["lhasa", "l", path], capture_output=True, timeout=30)
    lines = run.stdout.decode("latin-1").splitlines()
    if run.returncode != 0 or lines.count(DASHES) != 2:
        return None
    first = lines.index(DASHES)
    rows = lines[first + 1:lines.index(DASHES, first + 1)]
    # Links are shown as "name -> target"; the name column starts behind the stamp.
    return [row[len(DASHES) - 20:].split(" -> ")[0] for row in rows]


def normal(names):
    """As the tools print them: "/" for "\\", up to a NUL, other codes below 32 and from 127
    up as "?"."""
    shown = set()
    for name in names:
        name = name.split("\0")[0].replace("\\", "/")
        shown.add("".join(c if 32 <= ord(c) < 127 else "?" for c in name))
    return shown


def main():
    bin_dir, corpora = sys.argv[1], sys.argv[2]
    checked = mismatches = 0
    for kind, tool in [("zip", unzip_names), ("lzh", lhasa_names)]:
        folder = os.path.join(corpora, f"{kind}_listing_fuzz")
        if not os.path.isdir(folder):
            continue
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            theirs = tool(path)
            mine = ours(bin_dir, kind, path)
            if theirs is None or mine is None or not theirs:
                continue
            checked += 1
            if not normal(theirs) <= normal(mine):
                mismatches += 1
                print(f"{kind} {path}: ours {mine!r}, the tool's {theirs!r}")
    print(f"differential: {checked} inputs both accepted, {mismatches} with a name only the tool lists")
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
