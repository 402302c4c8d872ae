#!/usr/bin/python3
"""The whole-run benchmark: tunelore over big listings against what it must at least cost.

  whole_run.py BUILD_DIR WORK_DIR FLOOR_PROGRAM [SIZES...]

For each size N: a tree with N plain modules, stored under lower-case host names while the
listing names them in capitals (so every open goes through the DOS layer's case-insensitive
name cache), processed with "tunelore MODS.DIR 3 > file" and by the floor program (bare system
calls for the same file operations). Then 200 ZIP archives, processed by tunelore and by the
same PKUNZIP.EXE adapter calls from a shell loop. Peak memory is the maximum resident set
size that /usr/bin/time reports. Two more runs tell the listing's length from the folder's
size: a long listing over a small folder and a short listing over a big one.

tunelore pauses 1000 ms after its backup and for entries it cannot process; the listings here
hold no such entry, and with its output going to a file (the plain display) tunelore skips
its pauses altogether, so nothing is taken off its times. Each figure is the best of RUNS runs
(warm caches).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "tests",
                                "fixtures"))
import bbsfix  # noqa: E402

RUNS = 5
ZIP_COUNT = 200
MODULE = bbsfix.mod_bytes("bench", orders=[0], volumes=[64] * 4)
SUMMARY = bbsfix.expected_summary(MODULE)


def build_modules(root, files, listing):
    """files modules in the area folder and a listing of listing entries naming them in turn.

    Listing names are in capitals and blank-padded, the host files in lower case."""
    entries = [{"name": f"M{i:05}.MOD", "host_name": f"m{i:05}.mod", "content": MODULE}
               for i in range(files)]
    areas = [{"name": "Modules", "base": "MODS", "dir": "FILES/MODS", "entries": entries}]
    tree = bbsfix.build(root, {"areas": areas})
    if listing != files:
        records = [bbsfix.dir_record(bbsfix.pad_name(f"M{i % files:05}.MOD"), size=len(MODULE))
                   for i in range(listing)]
        with open(tree.listing("MODS"), "wb") as f:
            f.write(b"".join(records))
    return tree


def build_zips(root, build_dir):
    adapters = bbsfix.dos_path(os.path.join(build_dir, "bin"), trailing=True)
    entries = [{"name": f"Z{i:04}.ZIP", "host_name": f"z{i:04}.zip",
                "archive": {"members": [(f"Z{i:04}.MOD", MODULE)]}} for i in range(ZIP_COUNT)]
    return bbsfix.build(root, {
        "config": {"pkunzip": adapters},
        "areas": [{"name": "Zipped modules", "base": "ZIPS", "dir": "FILES/ZIPS",
                   "entries": entries}]})


def timed(argv, cwd, out_path, runs=RUNS):
    """Best wall time of runs runs and the largest peak resident set (KB)."""
    best, peak = None, 0
    with tempfile.NamedTemporaryFile("r", suffix=".rss") as rss:
        for _ in range(runs):
            with open(out_path, "wb") as out:
                started = time.perf_counter()
                result = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", rss.name] + argv,
                                        cwd=cwd, stdin=subprocess.DEVNULL, stdout=out,
                                        stderr=subprocess.PIPE)
                elapsed = time.perf_counter() - started
            if result.returncode != 0:
                sys.exit(f"{argv[0]} failed ({result.returncode}) in {cwd}:\n"
                         f"{result.stderr.decode(errors='replace')}")
            rss.seek(0)
            peak = max(peak, int(rss.read().split()[-1]))
            best = elapsed if best is None else min(best, elapsed)
    return best, peak


def run_tunelore(build_dir, tree, listing_name, work, runs=RUNS):
    os.makedirs(os.path.join(tree.start_dir, "temp"), exist_ok=True)
    seconds, peak = timed([os.path.join(build_dir, "bin", "tunelore"), listing_name, "3"],
                          tree.start_dir, os.path.join(work, "tunelore.out"), runs)
    return seconds, peak


def best_of(a, b):
    """The better time and the larger peak of two (seconds, peak) pairs."""
    return (b if a is None else (min(a[0], b[0]), max(a[1], b[1])))


def check_described(tree, base, expected_count):
    entries = bbsfix.read_dir(tree.listing(base))
    undone = [e.index for e in entries if e.description != SUMMARY]
    if len(entries) != expected_count or undone:
        sys.exit(f"{tree.listing(base)}: {len(undone)} of {len(entries)} entries not described "
                 f"(first: {undone[:5]}); see {tree.root}")


def module_row(build_dir, floor, work, files, listing):
    root = os.path.join(work, f"files{files}-listing{listing}")
    shutil.rmtree(root, ignore_errors=True)
    tree = build_modules(root, files, listing)
    temp = os.path.join(tree.start_dir, "temp")
    # The tree was just written: the kernel writes it out first, and the two programs take
    # turns, so that neither meets a machine the other did not.
    os.sync()
    ours = theirs = None
    for _ in range(RUNS):
        ours = best_of(ours, run_tunelore(build_dir, tree, "MODS.DIR", root, runs=1))
        theirs = best_of(theirs, timed([floor, tree.listing("MODS"), tree.area_dirs["MODS"],
                                        temp], root, os.path.join(root, "floor.out"), runs=1))
    check_described(tree, "MODS", listing)
    (seconds, peak), (floor_seconds, floor_peak) = ours, theirs
    shutil.rmtree(root)
    return {"files": files, "listing": listing, "seconds": seconds, "peak": peak,
            "floor": floor_seconds, "floor_peak": floor_peak}


def zip_row(build_dir, work):
    root = os.path.join(work, "zips")
    shutil.rmtree(root, ignore_errors=True)
    tree = build_zips(root, build_dir)
    seconds, peak = run_tunelore(build_dir, tree, "ZIPS.DIR", root)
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
    loop_seconds, loop_peak = timed(["/bin/bash", loop], temp, os.path.join(root, "loop.out"))
    shutil.rmtree(root)
    return {"seconds": seconds, "peak": peak, "loop": loop_seconds, "loop_peak": loop_peak}


def per_entry_us(seconds, count):
    return seconds / count * 1e6


def report(rows, memory_rows, zips):
    lines = ["Plain modules, `tunelore LISTING 3 > file` against the floor program "
             f"(best of {RUNS}):", "",
             "| Modules | tunelore s | tunelore µs/entry | floor µs/entry | ratio (goal <= 1.5) "
             "| tunelore peak RSS KB | floor peak RSS KB |",
             "|---:|---:|---:|---:|---:|---:|---:|"]
    for r in rows:
        t, f = per_entry_us(r["seconds"], r["listing"]), per_entry_us(r["floor"], r["listing"])
        lines.append(f"| {r['listing']:,} | {r['seconds']:.3f} | {t:.1f} | {f:.1f} | "
                     f"{t / f:.2f} | {r['peak']:,} | {r['floor_peak']:,} |")
    if memory_rows:
        lines += ["", "Peak memory, the listing's length against the folder's size:", "",
                  "| Listing entries | Files in the area folder | tunelore µs/entry "
                  "| tunelore peak RSS KB |", "|---:|---:|---:|---:|"]
        for r in memory_rows:
            lines.append(f"| {r['listing']:,} | {r['files']:,} | "
                         f"{per_entry_us(r['seconds'], r['listing']):.1f} | {r['peak']:,} |")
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
    sizes = [int(s) for s in argv[3:]] or [1000, 10000, 50000]
    os.makedirs(work, exist_ok=True)
    rows = []
    for size in sizes:
        print(f"whole run: {size} modules ...", file=sys.stderr)
        rows.append(module_row(build_dir, floor, work, size, size))
    memory_rows = []
    if len(sizes) > 1:
        small, big = min(sizes), max(sizes)
        print(f"whole run: {big} entries over {small} files, {small} over {big} ...",
              file=sys.stderr)
        memory_rows = [next(r for r in rows if r["listing"] == small),
                       module_row(build_dir, floor, work, small, big),
                       module_row(build_dir, floor, work, big, small),
                       next(r for r in rows if r["listing"] == big)]
    print(f"whole run: {ZIP_COUNT} ZIP archives ...", file=sys.stderr)
    zips = zip_row(build_dir, work)
    text = report(rows, memory_rows, zips)
    with open(os.path.join(work, "results.md"), "w") as f:
        f.write(text)
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
