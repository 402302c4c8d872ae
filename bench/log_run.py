#!/usr/bin/python3
"""What the run log costs: tunelore over one big listing with its log off and on.

  log_run.py BUILD_DIR WORK_DIR [ENTRIES]

A tree of ENTRIES plain modules (default 50,000) as in the whole-run benchmark; "tunelore
MODS.DIR 3 > file" runs with TUNELORE_LOG=off and with the log in the start folder, taking
turns, best of RUNS each, wall time and CPU time (user and system, which a loaded machine
disturbs less). Goal: the run with its log at most 1.05 times the run without.
"""

import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
from whole_run import build_modules, check_described, timed  # noqa: E402

GOAL = 1.05
# More turns than the whole run takes: the two differ by little, and a loaded machine by more.
RUNS = 9


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    build_dir, work = (os.path.abspath(a) for a in argv[:2])
    entries = int(argv[2]) if len(argv) > 2 else 50000
    root = os.path.join(work, f"log{entries}")
    shutil.rmtree(root, ignore_errors=True)
    tree = build_modules(root, entries, entries)
    os.makedirs(os.path.join(tree.start_dir, "temp"), exist_ok=True)
    os.sync()
    tunelore = os.path.join(build_dir, "bin", "tunelore")
    log = os.path.join(tree.start_dir, "TUNELORE.LOG")
    best = {"off": None, "on": None}
    cpu = {"off": None, "on": None}
    for _ in range(RUNS):
        for setting in ("off", "on"):
            os.environ["TUNELORE_LOG"] = "off" if setting == "off" else ""
            if os.path.exists(log):
                os.remove(log)  # every run appends: keep the file the size of one run
            # The wall time first; the CPU time (user and system) where the timer gives it.
            measured = timed([tunelore, "MODS.DIR", "3"], tree.start_dir,
                             os.path.join(root, "tunelore.out"), runs=1)
            seconds, used = measured[0], measured[-1] if len(measured) > 2 else measured[0]
            best[setting] = seconds if best[setting] is None else min(best[setting], seconds)
            cpu[setting] = used if cpu[setting] is None else min(cpu[setting], used)
    check_described(tree, "MODS", entries)
    with open(log, "rb") as f:
        lines = f.read().count(b"\n")
    if lines != entries + 1:
        sys.exit(f"{log}: {lines} lines for {entries} entries")
    shutil.rmtree(root)
    ratio = best["on"] / best["off"]
    cpu_ratio = cpu["on"] / cpu["off"]
    text = (f"The run log, `tunelore MODS.DIR 3 > file` over {entries:,} plain modules "
            f"(best of {RUNS}):\n\n"
            f"| Entries | log off s | log on s | ratio (goal <= {GOAL}) | log off CPU s "
            f"| log on CPU s | CPU ratio |\n|---:|---:|---:|---:|---:|---:|---:|\n"
            f"| {entries:,} | {best['off']:.3f} | {best['on']:.3f} | {ratio:.3f} "
            f"| {cpu['off']:.3f} | {cpu['on']:.3f} | {cpu_ratio:.3f} |\n")
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(work, "log_results.md"), "w") as f:
        f.write(text)
    print(text)


if __name__ == "__main__":
    main(sys.argv[1:])
