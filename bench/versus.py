#!/usr/bin/python3
"""Two builds of tunelore over the same files, every mode of the whole-run benchmark:

  versus.py BEFORE_BUILD AFTER_BUILD [SIZE] [RUNS]

Each scenario of whole_run.py (mode, first or second run) starts from the same listing and
EXTENDED.DAT for both builds; the two take turns, RUNS pairs (default 11), and the figures are
the medians: of each build's times, and of the ratios AFTER / BEFORE pair by pair. A change's
cost is that ratio, measured in one sitting, so that a busy machine disturbs both alike.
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
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 11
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
        pair = whole_run.paired(
            lambda: whole_run.run_tunelore(before, tree, "MODS.DIR", work, 1, mode),
            lambda: whole_run.run_tunelore(after, tree, "MODS.DIR", work, 1, mode), runs,
            lambda: whole_run.restore(state))
        whole_run.restore(state)
        whole_run.run_tunelore(after, tree, "MODS.DIR", work, 1, mode)
        second = whole_run.snapshot(tree)
        b, a = pair["first"], pair["second"]
        print(f"| {mode} | {run} | {b[0]:.3f} | {a[0]:.3f} | {1 / pair['ratio']:.2f} | {b[2]:.3f} | "
              f"{a[2]:.3f} | {1 / pair['cpu_ratio']:.2f} |", flush=True)
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
