#!/usr/bin/python3
"""What a run of tunelore costs in counts that do not depend on the machine's load:

  counts.py BUILD_DIR WORK_DIR [ENTRIES] [MODE] [KIND]

Over the whole-run benchmark's tree of ENTRIES plain modules (default 10,000, mode 3), or
with KIND (ZIP, LZH or ARJ) over archive_run.py's listing of ENTRIES archives of one module
each, and over a tree of one entry: the user-space instructions (valgrind --tool=callgrind), the system
calls (strace -c -f, the program and its children) and the peak resident set. The cost of an
entry is the difference between the two runs over ENTRIES - 1, so that the start and the end
of a run fall out; a one-entry run's own counts are the fixed cost. Each run starts from the
listing and EXTENDED.DAT as the tree was made.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
import archive_run  # noqa: E402
import whole_run  # noqa: E402


def instructions(argv, cwd, env):
    with tempfile.TemporaryDirectory() as out:
        result = subprocess.run(["valgrind", "--tool=callgrind",
                                 f"--callgrind-out-file={out}/cg.out"] + argv, cwd=cwd, env=env,
                                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE, text=True, check=True)
        match = re.search(r"Collected : (\d+)", result.stderr)
        return int(match.group(1))


def system_calls(argv, cwd, env):
    """{call: count} over the program and its children."""
    with tempfile.NamedTemporaryFile("r", suffix=".strace") as log:
        subprocess.run(["strace", "-f", "-c", "-o", log.name] + argv, cwd=cwd, env=env,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=True)
        counts = {}
        for line in log.read().splitlines():
            fields = line.split()
            if len(fields) >= 5 and fields[0][0].isdigit() and fields[-1] != "total":
                counts[fields[-1]] = int(fields[3])
        return counts


def measure(build_dir, work, entries, mode, kind):
    root = os.path.join(work, f"counts{entries}")
    shutil.rmtree(root, ignore_errors=True)
    if kind:
        tree, env, _ = archive_run.packed_tree(build_dir, root, kind, entries)
        listing = "PACKED.DIR"
    else:
        tree, env, listing = whole_run.build_modules(root, entries, entries), None, "MODS.DIR"
    state = {path: open(path, "rb").read() for path in (tree.listing(listing[:-4]),
                                                         tree.extended_path)}
    argv = [os.path.join(build_dir, "bin", "tunelore"), listing, str(mode)]
    whole_run.restore(state)
    count = instructions(argv, tree.start_dir, env)
    whole_run.restore(state)
    calls = system_calls(argv, tree.start_dir, env)
    whole_run.restore(state)
    _, peak, _ = whole_run.timed(argv, tree.start_dir, os.path.join(root, "out"), runs=1,
                                 env=env)
    shutil.rmtree(root)
    return count, calls, peak


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    build_dir, work = (os.path.abspath(a) for a in argv[:2])
    entries = int(argv[2]) if len(argv) > 2 else 10000
    mode = int(argv[3]) if len(argv) > 3 else 3
    kind = argv[4].upper() if len(argv) > 4 else None
    os.makedirs(work, exist_ok=True)
    one = measure(build_dir, work, 1, mode, kind)
    many = measure(build_dir, work, entries, mode, kind)
    span = entries - 1
    names = sorted(set(one[1]) | set(many[1]), key=lambda n: -(many[1].get(n, 0) - one[1].get(n, 0)))
    what = f"{kind} archives" if kind else "plain modules"
    print(f"Mode {mode}, {entries:,} entries ({what}) against one:\n")
    print("| | one entry | per further entry |")
    print("|---|---:|---:|")
    print(f"| instructions | {one[0]:,} | {(many[0] - one[0]) / span:,.0f} |")
    print(f"| system calls | {sum(one[1].values()):,} | "
          f"{(sum(many[1].values()) - sum(one[1].values())) / span:.2f} |")
    for name in names:
        print(f"| `{name}` | {one[1].get(name, 0):,} | "
              f"{(many[1].get(name, 0) - one[1].get(name, 0)) / span:.3f} |")
    print(f"| peak RSS KB | {one[2]:,} | {many[2]:,} at {entries:,} |")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
