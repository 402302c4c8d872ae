#!/usr/bin/python3
"""Two builds of tunelore over the same files, every mode of the whole-run benchmark:

  versus.py BEFORE_BUILD AFTER_BUILD [SIZE] [RUNS]

Each scenario of whole_run.py (mode, first or second run) starts from the same listing and
EXTENDED.DAT for both builds; the two take turns, RUNS times each (default 9), and the best
wall and CPU (user and system) time of each is kept. A change's cost is the ratio AFTER /
BEFORE, measured in one sitting, so that a busy machine disturbs both alike.
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
import whole_run  # noqa: E402


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    before, after = (os.path.abspath(b) for b in sys.argv[1:3])
    size = int(sys.argv[3]) if len(sys.argv) > 3 else 10000
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 9
    work = tempfile.mkdtemp(prefix="versus-")
    tree = whole_run.build_modules(os.path.join(work, "tree"), size, size)
    starts = {"old text": whole_run.snapshot(tree)}
    whole_run.write_listing(tree, [f"M{i:05}.MOD" for i in range(size)], "")
    starts[""] = whole_run.snapshot(tree)
    print(f"| Mode | Run | before s | after s | wall ratio | before CPU s | after CPU s | CPU ratio |")
    print("|---:|---|---:|---:|---:|---:|---:|---:|")
    second = None
    for mode, run, description, _ in whole_run.SCENARIOS:
        state = starts[description] if run == "first" else second
        whole_run.restore(state)
        os.sync()
        best = {before: None, after: None}
        for _ in range(runs):
            for build in (before, after):
                whole_run.restore(state)
                best[build] = whole_run.best_of(
                    best[build], whole_run.run_tunelore(build, tree, "MODS.DIR", work, 1, mode))
        whole_run.restore(state)
        whole_run.run_tunelore(after, tree, "MODS.DIR", work, 1, mode)
        second = whole_run.snapshot(tree)
        b, a = best[before], best[after]
        print(f"| {mode} | {run} | {b[0]:.3f} | {a[0]:.3f} | {a[0] / b[0]:.2f} | {b[2]:.3f} | {a[2]:.3f} | "
              f"{a[2] / b[2]:.2f} |", flush=True)
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
