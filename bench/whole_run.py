#!/usr/bin/python3
"""The whole-run benchmark: tunelore over big listings against what it must at least cost.

  whole_run.py BUILD_DIR WORK_DIR FLOOR_PROGRAM [SIZES...]

For each size N (default 1,000, 10,000 and 100,000): a tree with N plain modules, stored under
lower-case host names while the listing names them in capitals (so every open goes through
the DOS layer's case-insensitive lookup). Every process mode runs twice: a first run over a
listing that mode has not seen, and a second run over what the first run left. Each is timed
against the floor program (bench/floor.c: bare system calls for the same backup, reads,
journal entries and record writes, EXTENDED.DAT open for the whole run). Before every timed
run the listing and EXTENDED.DAT are put back as the scenario starts, so the two programs
meet the same files. Then the folder's size against the listing's length, and 200 ZIP
archives against the same PKUNZIP.EXE calls from a shell loop. Peak memory is the maximum
resident set size that /usr/bin/time reports.

With its output going to a file tunelore writes through the plain display, which skips its
pauses, so nothing is taken off its times. Each figure is the best of RUNS runs (warm caches);
the two programs take turns. The rows against the floor are medians of PAIRED runs: tunelore
and the floor run one after the other from the same files, and each pair gives a ratio; the
median of those ratios is the figure, so that the machine's speed, drifting through the
sitting, moves both sides of each ratio alike.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "tests",
                                "fixtures"))
import bbsfix  # noqa: E402

RUNS = 5
PAIRED = 11
ZIP_COUNT = 200
MODULE = bbsfix.mod_bytes("bench", orders=[0], volumes=[64] * 4)
# What tunelore writes for it: one order (pattern 0), four samples in use.
SUMMARY = '"bench" - Length 1.  4 samples.'
MOD_LINES = ['MOD name: "bench"', "Samples : 4", "Length  : 1", "Patterns: 0"]


# (mode, run, the descriptions the listing starts with, what the floor writes per entry)
SCENARIOS = [
    (1, "first", "", "desc"),
    (1, "second", "", "ext-new"),
    (1, "third", "", "ext-read"),
    (2, "first", "old text", "ext-new"),
    (2, "second", "old text", "ext-update"),
    (3, "first", "old text", "desc"),
    (3, "second", "old text", "desc"),
    (4, "first", "old text", "ext-new"),
    (4, "second", "old text", "ext-update"),
]


def build_modules(root, files, listing, description="old text"):
    """files modules in the area folder and a listing of listing entries naming them in turn.

    Listing names are in capitals and blank-padded, the host files in lower case."""
    entries = [{"name": f"M{i:05}.MOD", "host_name": f"m{i:05}.mod", "content": MODULE,
                "description": description} for i in range(files)]
    areas = [{"name": "Modules", "base": "MODS", "dir": "FILES/MODS", "entries": entries}]
    tree = bbsfix.build(root, {"areas": areas})
    if listing != files:
        write_listing(tree, [f"M{i % files:05}.MOD" for i in range(listing)], description)
    os.makedirs(os.path.join(tree.start_dir, "temp"), exist_ok=True)
    os.makedirs(os.path.join(root, "floor-backup"), exist_ok=True)
    return tree


def write_listing(tree, names, description):
    records = [bbsfix.dir_record(bbsfix.pad_name(n), description, size=len(MODULE))
               for n in names]
    with open(tree.listing("MODS"), "wb") as f:
        f.write(b"".join(records))


def build_zips(root, build_dir):
    adapters = bbsfix.dos_path(os.path.join(build_dir, "bin"), trailing=True)
    entries = [{"name": f"Z{i:04}.ZIP", "host_name": f"z{i:04}.zip",
                "archive": {"members": [(f"Z{i:04}.MOD", MODULE)]}} for i in range(ZIP_COUNT)]
    return bbsfix.build(root, {
        "config": {"pkunzip": adapters},
        "areas": [{"name": "Zipped modules", "base": "ZIPS", "dir": "FILES/ZIPS",
                   "entries": entries}]})


def timed(argv, cwd, out_path, runs=RUNS, env=None, before_each=None):
    """Best wall time of runs runs, the largest peak resident set (KB) and the best CPU time
    (user and system, seconds, which a loaded machine disturbs less than the wall time)."""
    best, peak, cpu = None, 0, None
    with tempfile.NamedTemporaryFile("r", suffix=".rss") as rss:
        for _ in range(runs):
            if before_each:
                before_each()
            with open(out_path, "wb") as out:
                started = time.perf_counter()
                # /usr/bin/time is small: the peak it reports is the program's own.
                child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", rss.name] + argv,
                                         cwd=cwd, stdin=subprocess.DEVNULL, stdout=out,
                                         stderr=subprocess.PIPE,
                                         env=None if env is None else {**os.environ, **env})
                stderr = child.stderr.read()
                _, status, usage = os.wait4(child.pid, 0)
                elapsed = time.perf_counter() - started
            if os.waitstatus_to_exitcode(status) != 0:
                sys.exit(f"{argv[0]} failed ({status}) in {cwd}:\n"
                         f"{stderr.decode(errors='replace')}")
            rss.seek(0)
            peak = max(peak, int(rss.read().split()[-1]))
            used = usage.ru_utime + usage.ru_stime
            best = elapsed if best is None else min(best, elapsed)
            cpu = used if cpu is None else min(cpu, used)
    return best, peak, cpu


def run_tunelore(build_dir, tree, listing_name, work, runs=RUNS, mode=3, env=None,
                 before_each=None):
    return timed([os.path.join(build_dir, "bin", "tunelore"), listing_name, str(mode)],
                 tree.start_dir, os.path.join(work, "tunelore.out"), runs, env, before_each)


def run_floor(floor, tree, action, work):
    return timed([floor, action, tree.listing("MODS"), tree.area_dirs["MODS"],
                  tree.extended_path, os.path.join(work, "floor.jnl"),
                  os.path.join(work, "floor-backup")],
                 work, os.path.join(work, "floor.out"), runs=1)


def best_of(a, b):
    """The better times and the larger peak of two (seconds, peak, cpu) figures."""
    return (b if a is None else (min(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2])))


def snapshot(tree):
    return {path: open(path, "rb").read() for path in (tree.listing("MODS"), tree.extended_path)}


def restore(state):
    for path, data in state.items():
        with open(path, "wb") as f:
            f.write(data)


def check_described(tree, base, expected_count):
    entries = bbsfix.read_dir(tree.listing(base))
    undone = [e.index for e in entries if e.description != SUMMARY]
    if len(entries) != expected_count or undone:
        sys.exit(f"{tree.listing(base)}: {len(undone)} of {len(entries)} entries not described "
                 f"(first: {undone[:5]}); see {tree.root}")


def check_extended(tree, expected_count, mode):
    entries = bbsfix.read_dir(tree.listing("MODS"))
    lines = bbsfix.read_extended(tree.extended_path)
    wanted = MOD_LINES if mode == 4 else None

    def described(record):
        return record == wanted if wanted else SUMMARY in record
    undone = [e.index for e in entries
              if not 0 <= e.extended_pointer < len(lines)
              or not described(lines[e.extended_pointer])]
    if len(entries) != expected_count or undone:
        sys.exit(f"{tree.extended_path}: {len(undone)} of {len(entries)} entries without "
                 f"their summary (first: {undone[:5]}); see {tree.root}")


def paired(first, second, runs, before_each):
    """first() and second() in turn, runs times, each after before_each(); each gives
    (seconds, peak, cpu). The median times and the larger peak of each, and the medians of the
    ratios first / second of the pairs: {"first": ..., "second": ..., "ratio", "cpu_ratio"}."""
    a, b = [], []
    for _ in range(runs):
        before_each()
        a.append(first())
        before_each()
        b.append(second())

    def summed(figures):
        return (statistics.median(f[0] for f in figures), max(f[1] for f in figures),
                statistics.median(f[2] for f in figures))
    return {"first": summed(a), "second": summed(b),
            "ratio": statistics.median(x[0] / y[0] for x, y in zip(a, b)),
            "cpu_ratio": statistics.median(x[2] / y[2] for x, y in zip(a, b))}


def timed_pair(build_dir, floor, tree, work, mode, action, state, runs=PAIRED):
    """tunelore and the floor from the same files, taking turns: medians of runs pairs."""
    # The files were just written: the kernel writes them out first.
    restore(state)
    os.sync()
    return paired(lambda: run_tunelore(build_dir, tree, "MODS.DIR", work, 1, mode),
                  lambda: run_floor(floor, tree, action, work), runs, lambda: restore(state))


def mode_rows(build_dir, floor, work, size):
    """Every mode's first and second run over size modules."""
    root = os.path.join(work, f"modes{size}")
    shutil.rmtree(root, ignore_errors=True)
    tree = build_modules(root, size, size)
    starts = {"old text": snapshot(tree)}
    write_listing(tree, [f"M{i:05}.MOD" for i in range(size)], "")
    starts[""] = snapshot(tree)
    rows, second_state = [], None
    for mode, run, description, action in SCENARIOS:
        if run == "first":
            state = starts[description]
        else:
            state = second_state
        pair = timed_pair(build_dir, floor, tree, root, mode, action, state)
        ours, theirs = pair["first"], pair["second"]
        # What the runs leave: checked, and the start of the mode's second run.
        restore(state)
        run_tunelore(build_dir, tree, "MODS.DIR", root, 1, mode)
        if mode in (1, 3):
            check_described(tree, "MODS", size)
        if action != "desc":
            check_extended(tree, size, mode)
        second_state = snapshot(tree)
        rows.append({"size": size, "mode": mode, "run": run, "seconds": ours[0],
                     "peak": ours[1], "cpu": ours[2], "floor": theirs[0],
                     "floor_peak": theirs[1], "floor_cpu": theirs[2], "ratio": pair["ratio"],
                     "cpu_ratio": pair["cpu_ratio"]})
    shutil.rmtree(root)
    return rows


def folder_row(build_dir, floor, work, files, listing):
    """Mode 3 over listing entries that name files modules in turn."""
    root = os.path.join(work, f"files{files}-listing{listing}")
    shutil.rmtree(root, ignore_errors=True)
    tree = build_modules(root, files, listing)
    pair = timed_pair(build_dir, floor, tree, root, 3, "desc", snapshot(tree))
    ours, theirs = pair["first"], pair["second"]
    check_described(tree, "MODS", listing)
    shutil.rmtree(root)
    return {"files": files, "listing": listing, "seconds": ours[0], "peak": ours[1],
            "floor": theirs[0], "floor_peak": theirs[1], "ratio": pair["ratio"]}


def fixed_row(build_dir, floor, work):
    """A run over a listing of one entry: what a run costs whatever its length."""
    root = os.path.join(work, "fixed")
    shutil.rmtree(root, ignore_errors=True)
    tree = build_modules(root, 1, 1)
    pair = timed_pair(build_dir, floor, tree, root, 3, "desc", snapshot(tree), runs=3 * PAIRED)
    check_described(tree, "MODS", 1)
    shutil.rmtree(root)
    return {"seconds": pair["first"][0], "floor": pair["second"][0], "ratio": pair["ratio"],
            "cpu_ratio": pair["cpu_ratio"], "peak": pair["first"][1],
            "floor_peak": pair["second"][1]}


def evict_modules(tree):
    """The modules' pages out of the page cache, as after a reboot: written out, then dropped."""
    os.sync()
    folder = tree.area_dirs["MODS"]
    for name in os.listdir(folder):
        fd = os.open(os.path.join(folder, name), os.O_RDONLY)
        try:
            os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
        finally:
            os.close(fd)


def cold_row(build_dir, work, size):
    """Mode 3 over size modules whose pages are not in the page cache, with the read-ahead and
    without it (TUNELORE_READ_AHEAD=0), against the same run with warm caches."""
    root = os.path.join(work, f"cold{size}")
    shutil.rmtree(root, ignore_errors=True)
    tree = build_modules(root, size, size)
    state = snapshot(tree)
    os.sync()
    runs = {"warm": None, "cold, read-ahead": None, "cold, no read-ahead": None}
    for _ in range(RUNS):
        for name, env, evict in (("warm", None, False), ("cold, read-ahead", None, True),
                                 ("cold, no read-ahead", {"TUNELORE_READ_AHEAD": "0"}, True)):
            restore(state)
            result = run_tunelore(build_dir, tree, "MODS.DIR", root, 1, 3, env,
                                  (lambda: evict_modules(tree)) if evict else None)
            runs[name] = best_of(runs[name], result)
    check_described(tree, "MODS", size)
    shutil.rmtree(root)
    return {"size": size, **{name: figures[0] for name, figures in runs.items()}}


def zip_row(build_dir, work):
    root = os.path.join(work, "zips")
    shutil.rmtree(root, ignore_errors=True)
    tree = build_zips(root, build_dir)
    seconds, peak, _ = run_tunelore(build_dir, tree, "ZIPS.DIR", root)
    check_described(tree, "ZIPS", ZIP_COUNT)
    # The same command tails, one adapter call after the other, into the same folder.
    temp = os.path.join(tree.start_dir, "temp")
    area = bbsfix.dos_path(tree.area_dirs["ZIPS"], trailing=True)
    loop = os.path.join(root, "loop.sh")
    with open(loop, "w") as f:
        f.write(f'pkunzip="{os.path.join(build_dir, "bin", "PKUNZIP.EXE")}"\n'
                f'temp=\'{bbsfix.dos_path(temp)}\'\n'
                f'for i in $(seq -f %04g 0 {ZIP_COUNT - 1}); do\n'
                f'  "$pkunzip" \'{area}\'Z$i.ZIP "$temp" || exit 1\n'
                f'done\n'
                f'rm -f -- *\n')
    loop_seconds, loop_peak, _ = timed(["/bin/bash", loop], temp, os.path.join(root, "loop.out"))
    shutil.rmtree(root)
    return {"seconds": seconds, "peak": peak, "loop": loop_seconds, "loop_peak": loop_peak}


def per_entry_us(seconds, count):
    return seconds / count * 1e6


def report(rows, folder_rows, zips, cold=None, fixed=None):
    lines = ["Plain modules, `tunelore MODS.DIR MODE > file` against the floor program "
             f"(medians of {PAIRED} paired runs; the ratios are the medians of the pairs'):", "",
             "| Modules | Mode | Run | tunelore s | tunelore µs/entry | floor µs/entry "
             "| ratio | CPU time ratio | tunelore peak RSS KB "
             "| floor peak RSS KB |",
             "|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|"]
    for r in rows:
        t, f = per_entry_us(r["seconds"], r["size"]), per_entry_us(r["floor"], r["size"])
        lines.append(f"| {r['size']:,} | {r['mode']} | {r['run']} | {r['seconds']:.3f} | "
                     f"{t:.1f} | {f:.1f} | {r['ratio']:.2f} | {r['cpu_ratio']:.2f} | "
                     f"{r['peak']:,} | {r['floor_peak']:,} |")
    if folder_rows:
        base = folder_rows[0]
        base_us = per_entry_us(base["seconds"], base["listing"])
        lines += ["", "The folder's size against the listing's length (mode 3, first run):", "",
                  "| Listing entries | Files in the area folder | tunelore µs/entry "
                  "| floor µs/entry | against the first row (goal <= 1.2) | against the floor "
                  "| tunelore peak RSS KB (goal <= 6,144) |", "|---:|---:|---:|---:|---:|---:|---:|"]
        for r in folder_rows:
            t = per_entry_us(r["seconds"], r["listing"])
            lines.append(f"| {r['listing']:,} | {r['files']:,} | {t:.1f} | "
                         f"{per_entry_us(r['floor'], r['listing']):.1f} | {t / base_us:.2f} | "
                         f"{r['ratio']:.2f} | {r['peak']:,} |")
    if fixed:
        lines += ["", "The fixed cost of a run: mode 3 over a listing of one entry (medians of "
                  f"{3 * PAIRED} paired runs; the floor makes the same backup copies and syncs):",
                  "", "| tunelore ms | floor ms | ratio (goal <= 1.2) | CPU time ratio "
                  "| tunelore peak RSS KB | floor peak RSS KB |", "|---:|---:|---:|---:|---:|---:|",
                  f"| {fixed['seconds'] * 1e3:.2f} | {fixed['floor'] * 1e3:.2f} | "
                  f"{fixed['ratio']:.2f} | {fixed['cpu_ratio']:.2f} | {fixed['peak']:,} | "
                  f"{fixed['floor_peak']:,} |"]
    if cold:
        warm = cold["warm"]
        without, with_ahead = cold["cold, no read-ahead"] - warm, cold["cold, read-ahead"] - warm
        lines += ["", f"A cold run: mode 3 over {cold['size']:,} modules evicted from the page "
                  "cache before each run, with the read-ahead and without it "
                  "(`TUNELORE_READ_AHEAD=0`):", "",
                  "| Modules | warm s | cold, no read-ahead s | cold, read-ahead s "
                  "| time beyond warm cut by (goal >= 0.5) |", "|---:|---:|---:|---:|---:|",
                  f"| {cold['size']:,} | {warm:.3f} | {cold['cold, no read-ahead']:.3f} | "
                  f"{cold['cold, read-ahead']:.3f} | "
                  f"{(1 - with_ahead / without) if without > 0 else 0:.2f} |"]
    if zips:
        t, l = zips["seconds"] / ZIP_COUNT * 1e3, zips["loop"] / ZIP_COUNT * 1e3
        lines += ["", f"{ZIP_COUNT} ZIP archives, tunelore against the same PKUNZIP.EXE calls "
                  "from a shell loop:", "",
                  "| Archives | tunelore ms/entry | loop ms/entry | ratio (goal <= 1.2) "
                  "| tunelore peak RSS KB | loop peak RSS KB |", "|---:|---:|---:|---:|---:|---:|",
                  f"| {ZIP_COUNT} | {t:.2f} | {l:.2f} | {t / l:.2f} | {zips['peak']:,} | "
                  f"{zips['loop_peak']:,} |"]
    return "\n".join(lines) + "\n"


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    build_dir, work, floor = (os.path.abspath(a) for a in argv[:3])
    sizes = [int(s) for s in argv[3:]] or [1000, 10000, 100000]
    os.makedirs(work, exist_ok=True)
    rows = []
    for size in sizes:
        print(f"whole run: {size} modules, every mode ...", file=sys.stderr)
        rows += mode_rows(build_dir, floor, work, size)
    folder_rows = []
    if len(sizes) > 1:
        small, big = min(sizes), max(sizes)
        print(f"whole run: {small} entries over {small} and {big} files, {big} over {big} ...",
              file=sys.stderr)
        folder_rows = [folder_row(build_dir, floor, work, small, small),
                       folder_row(build_dir, floor, work, big, small),
                       folder_row(build_dir, floor, work, big, big)]
    print("whole run: a listing of one entry ...", file=sys.stderr)
    fixed = fixed_row(build_dir, floor, work)
    cold_size = 10000 if max(sizes) >= 10000 else max(sizes)
    print(f"whole run: {cold_size} modules from a cold page cache ...", file=sys.stderr)
    cold = cold_row(build_dir, work, cold_size)
    print(f"whole run: {ZIP_COUNT} ZIP archives ...", file=sys.stderr)
    zips = zip_row(build_dir, work)
    text = report(rows, folder_rows, zips, cold, fixed)
    with open(os.path.join(work, "results.md"), "w") as f:
        f.write(text)
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
