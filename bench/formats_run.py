#!/usr/bin/python3
"""The benchmark of --all-formats: modules described per second against the module library's
own player run once per file, as a sysop's script would describe them.

  formats_run.py BUILD_DIR WORK_DIR [COUNT]

Trees of COUNT modules each (default 300): MODs (today's path, without the option) and the
real IT, S3M and XM modules of tests/fixtures/modules under as many names, and a Farandole
module written here, whose samples are counted by a second load with them (with
--all-formats). tunelore runs in mode 3 with its output going to a file; the script is
`for f in *; do openmpt123 --info "$f" > /dev/null; done` over the same files. Each figure is
the best of RUNS runs with warm caches, the two taking turns. Goal: tunelore's cost per module
of another format at most a tenth of the script's per file.
"""

import os
import shutil
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.realpath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "fixtures"))
import bbsfix  # noqa: E402

RUNS = 5
FIXTURES = os.path.join(HERE, "..", "tests", "fixtures", "modules")
MODULE = bbsfix.mod_bytes("bench", orders=[0, 1, 2], volumes=[64] * 8)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def far_bytes(patterns=8, rows=64, samples=12, sample_bytes=4000):
    """A Farandole Composer module: header, orders, patterns, then its sample map and samples."""
    header = (b"FAR\xfe" + b"bench".ljust(40, b"\0") + b"\r\n\x1a"
              + struct.pack("<HB", 98 + 771, 0x10) + bytes([1] * 16) + bytes(9) + bytes([4])
              + bytes([8] * 16) + bytes(4) + struct.pack("<H", 0))
    size = 2 + rows * 16 * 4
    orders = bytes(range(patterns)) + b"\xff" * (256 - patterns)
    body = header + orders + bytes([patterns, patterns, 0])
    body += b"".join(struct.pack("<H", size if p < patterns else 0) for p in range(256))
    body += (bytes([rows - 1, 0]) + bytes(rows * 16 * 4)) * patterns
    body += ((1 << samples) - 1).to_bytes(8, "little")
    for k in range(samples):
        body += (f"sample {k}".encode().ljust(32, b"\0")
                 + struct.pack("<IBBIIBB", sample_bytes, 0, 15, 0, 0, 0, 0)
                 + bytes((k * i) & 0xFF for i in range(sample_bytes)))
    return body


KINDS = [("MOD", MODULE), ("IT", read(os.path.join(FIXTURES, "gd-matth.it"))),
         ("S3M", read(os.path.join(FIXTURES, "gd-giirm.s3m"))),
         ("XM", read(os.path.join(FIXTURES, "intro.xm"))), ("FAR", far_bytes())]


def build(root, kind, content, count):
    entries = [{"name": f"T{i:05}.{kind}", "content": content} for i in range(count)]
    areas = [{"name": "Modules", "base": "MODS", "dir": "FILES/MODS", "entries": entries}]
    tree = bbsfix.build(root, {"areas": areas})
    os.makedirs(os.path.join(tree.start_dir, "temp"), exist_ok=True)
    return tree, len(content)


def timed(command, **kwargs):
    started = time.perf_counter()
    subprocess.run(command, check=True, **kwargs)
    return time.perf_counter() - started


def main():
    build_dir, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 300
    tunelore = os.path.join(build_dir, "bin", "tunelore")
    rows = []
    for kind, content in KINDS:
        root = os.path.join(work, "formats-" + kind.lower())
        shutil.rmtree(root, ignore_errors=True)
        tree, size = build(root, kind, content, count)
        area = os.path.join(root, "FILES", "MODS")
        words = ([] if kind == "MOD" else ["--all-formats"]) + ["MODS.DIR", "3"]
        env = dict(os.environ, TUNELORE_LOG="off")
        listing = tree.listing("MODS")
        before = read(listing)
        script = 'for f in *; do openmpt123 --info "$f" > /dev/null 2>&1; done'
        ours, theirs = [], []
        for _ in range(RUNS):
            with open(listing, "wb") as f:
                f.write(before)
            with open(os.path.join(work, "formats-out.txt"), "wb") as out:
                ours.append(timed([tunelore, *words], cwd=tree.start_dir, env=env,
                                  stdout=out, stdin=subprocess.DEVNULL))
            theirs.append(timed(["bash", "-c", script], cwd=area))
        # Every entry got its description: a run that does nothing cannot look fast.
        after = read(listing)
        described = sum(1 for i in range(0, len(after), bbsfix.DIR_RECORD_SIZE)
                        if after[i + 13] > 0)
        if described != count:
            sys.exit(f"{kind}: {described} of {count} entries described")
        best, script_best = min(ours), min(theirs)
        rows.append((kind, size, count / best, best / count * 1e3, script_best / count * 1e3,
                     best / script_best))
        shutil.rmtree(root, ignore_errors=True)

    lines = ["| Format | File bytes | tunelore modules/s | tunelore ms/module | "
             "openmpt123 --info ms/file | ratio (goal <= 0.1) |",
             "|---|---:|---:|---:|---:|---:|"]
    for kind, size, per_second, ms, script_ms, ratio in rows:
        lines.append(f"| {kind}{'' if kind == 'MOD' else ' (--all-formats)'} | {size:,} | "
                     f"{per_second:,.0f} | {ms:.3f} | {script_ms:.2f} | {ratio:.3f} |")
    table = "\n".join(lines)
    print(table)
    with open(os.path.join(work, "formats.md"), "w") as f:
        f.write(table + "\n")


if __name__ == "__main__":
    main()
