"""archive_run.py BUILD_DIR WORK [per-entry]: archives, against a floor measured in the same run.

- Per entry: 1,000 archives of one module each, of every kind, described by `tunelore X.DIR 3`
  (its adapters served by one unpacker for the run), against `unpack_floor loop`, which starts
  one bare child per archive: for ZIP and LZH it unpacks in process with a static libarchive,
  for ARJ it starts arj and waits (the adapter-plus-arj floor). Goals: ZIP and LZH at most 0.5
  times the floor (faster than any design that starts a process per archive), ARJ at most 1.3.
  Beside it, for ZIP and LZH, `unpack_floor inproc`: one process unpacking every archive in
  turn with libarchive, the limit of this work; goal at most 2.0 times it.
- Linear work: a ZIP of 8,000 and of 32,000 tiny entries, and 4 MiB and 16 MiB of ARJ header
  starts in front of a small archive, each given to its adapter alone; the cost per entry (per
  MiB) of the larger over that of the smaller. Linear: close to 1.
- Bounded work: a ZIP bomb (1 GiB of zeros, about 1 MB packed), the same bomb whose directory
  says one byte per entry, and 2 GiB sparse ZIP and ARJ files with a small archive at the end:
  time, peak resident memory of the adapter and what it left.
The per-entry figures are medians of 11 turns, the others the best of 5 runs."""

import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zipfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "fixtures"))
import bbsfix  # noqa: E402

RUNS = 5
PAIRED = 11
COUNT = 1000
GOALS = {"ZIP": 0.5, "LZH": 0.5, "ARJ": 1.3}
# Against one process unpacking every archive with libarchive.
LIMIT_GOALS = {"ZIP": 2.0, "LZH": 2.0}
KINDS = {"ZIP": ("pkunzip", "PKUNZIP.EXE", "zip"), "LZH": ("lharc", "LHARC.EXE", "lzh"),
         "ARJ": ("arj", "ARJ.EXE", "arj")}
MODULE = {"module": {"title": "benched", "orders": [0, 1, 2], "volumes": [64] * 4}}


def run(argv, cwd, env=None):
    """(seconds, peak resident KB, exit code) of one run. The peak comes from /usr/bin/time,
    which is small: a child of this Python would start with Python's peak."""
    with tempfile.NamedTemporaryFile("r", suffix=".rss") as rss:
        started = time.perf_counter()
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", rss.name] + argv, cwd=cwd,
                                 env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        _, status, _ = os.wait4(child.pid, 0)
        seconds = time.perf_counter() - started
        peak = int(rss.read().split()[-1])
    return seconds, peak, os.waitstatus_to_exitcode(status)


def best(argv, cwd, env=None, runs=RUNS, expect=0):
    seconds, peak = None, 0
    for _ in range(runs):
        s, p, code = run(argv, cwd, env)
        if expect is not None and code != expect:
            sys.exit(f"{argv[0]} ended with {code} in {cwd}")
        seconds = s if seconds is None else min(seconds, s)
        peak = max(peak, p)
    return seconds, peak


def packed_tree(build, root, kind, count):
    """A listing PACKED.DIR of count archives of kind, one module each: (tree, the
    environment tunelore runs in, the archives' host paths)."""
    key = KINDS[kind][0]
    shutil.rmtree(root, ignore_errors=True)
    entries = [{"name": f"T{i:04}.{kind}", "archive": {"members": [(f"T{i:04}.MOD", MODULE)]}}
               for i in range(count)]
    # Drive C: is the tree and D: the adapters, as a DOSBox setup would mount them: every
    # DOS path names the host folders in their own case, so the costs here are the
    # adapters' and not those of the DOS layer's case-insensitive lookups.
    tree = bbsfix.build(root, {"config": {key: "D:\\", "data": "C:\\DATA\\"},
                               "areas": [{"name": "Packed", "base": "PACKED",
                                          "dir": "FILES/PACKED",
                                          "area_dir": "C:\\FILES\\PACKED\\",
                                          "entries": entries}]})
    folder = tree.area_dirs["PACKED"]
    archives = [os.path.join(folder, e["name"]) for e in entries]
    env = dict(os.environ, TUNELORE_DRIVES=f"C={root};D={os.path.join(build, 'bin')}",
               TUNELORE_LOG="off")
    return tree, env, archives


def per_entry(build, work):
    """Per archive: tunelore, the floor of a child per archive and, for ZIP and LZH, the
    in-process limit, in turn PAIRED times; medians of the times and of the ratios of each
    turn's figures."""
    rows = []
    for kind, (_, _, floor_kind) in KINDS.items():
        root = os.path.join(work, f"per-{kind}")
        tree, env, archives = packed_tree(build, root, kind, COUNT)
        scratch = os.path.join(root, "floor-temp")
        os.makedirs(scratch)
        subprocess.run(["sync"])
        floor = os.path.join(build, "bin", "unpack_floor")
        ours, loop, limit = [], [], []
        for _ in range(PAIRED):
            ours.append(best([os.path.join(build, "bin", "tunelore"), "PACKED.DIR", "3"],
                             tree.start_dir, env, runs=1)[0])
            loop.append(best([floor, "loop", floor_kind, scratch] + archives, root, runs=1)[0])
            if kind != "ARJ":
                limit.append(best([floor, "inproc", floor_kind, scratch] + archives, root,
                                  runs=1)[0])
        described = sum(1 for r in bbsfix.read_dir(tree.listing("PACKED"))
                        if r.description.startswith('"benched"'))
        if described != COUNT:
            sys.exit(f"{kind}: {described} of {COUNT} entries described")
        median = statistics.median
        rows.append({"kind": kind, "ours": median(ours) / COUNT * 1e3,
                     "loop": median(loop) / COUNT * 1e3,
                     "loop_ratio": median(a / b for a, b in zip(ours, loop)),
                     "limit": median(limit) / COUNT * 1e3 if limit else None,
                     "limit_ratio": median(a / b for a, b in zip(ours, limit)) if limit else None})
        shutil.rmtree(root)
    return rows


def zip_of(path, count):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as z:
        for i in range(count):
            z.writestr(f"F{i:05}.TXT", b"")


def adapter(build, program, tail, target, env_extra=None):
    env = dict(os.environ, TUNELORE_DRIVES="C=/", **(env_extra or {}))
    return [os.path.join(build, "bin", program)] + tail, target, env


def empty_dir(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)


def linear(build, work):
    rows = []
    target = os.path.join(work, "target")
    costs = []
    for count in (8000, 32000):
        archive = os.path.join(work, f"many{count}.zip")
        zip_of(archive, count)
        seconds = None
        for _ in range(RUNS):
            empty_dir(target)
            argv, cwd, env = adapter(build, "PKUNZIP.EXE", [archive, target], target,
                                     {"TUNELORE_ARCHIVE_MAX_ENTRIES": "40000"})
            s, _, code = run(argv, cwd, env)
            if code != 0 or len(os.listdir(target)) != count:
                sys.exit(f"many-entry ZIP of {count}: exit code {code}")
            seconds = s if seconds is None else min(seconds, s)
        costs.append(seconds / count)
        rows.append((f"ZIP of {count} entries", seconds, seconds / count * 1e6, "µs per entry"))
        os.remove(archive)
    linear_zip = costs[1] / costs[0]

    small = os.path.join(work, "small.arj")
    src = os.path.join(work, "arj-src")
    empty_dir(src)
    with open(os.path.join(src, "song.mod"), "wb") as f:
        f.write(bbsfix.mod_bytes(title="behind junk"))
    subprocess.run(["arj", "a", "-y", "-i", small, "song.mod"], cwd=src, check=True,
                   stdout=subprocess.DEVNULL)
    costs = []
    for mib in (4, 16):
        archive = os.path.join(work, f"junk{mib}.arj")
        with open(archive, "wb") as f:
            f.write(b"\x60\xEA\x28\x0A" * (mib << 18))
            with open(small, "rb") as g:
                f.write(g.read())
        seconds = None
        for _ in range(RUNS):
            empty_dir(target)
            argv, cwd, env = adapter(build, "ARJ.EXE", ["e", archive, target], target)
            s, _, code = run(argv, cwd, env)
            seconds = s if seconds is None else min(seconds, s)
        # arj itself reads the junk too; the refusal of junk alone is our scan by itself.
        junk_only = archive + ".only"
        with open(junk_only, "wb") as f:
            f.write(b"\x60\xEA\x28\x0A" * (mib << 18))
        argv, cwd, env = adapter(build, "ARJ.EXE", ["e", junk_only, target], target)
        scan, _ = best(argv, cwd, env, expect=1)
        costs.append(scan / mib)
        rows.append((f"{mib} MiB of ARJ header starts, then an archive (exit {code})", seconds,
                     seconds / mib * 1e3, "ms per MiB"))
        rows.append((f"{mib} MiB of ARJ header starts alone (refused)", scan, scan / mib * 1e3,
                     "ms per MiB"))
        os.remove(archive)
        os.remove(junk_only)
    return rows, linear_zip, costs[1] / costs[0]


def zip_bomb(path, lie):
    """1 GiB of zeros in one deflated entry; with lie, the directory says it holds 1 byte."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        with z.open("BOMB.MOD", "w", force_zip64=False) as member:
            block = bytes(1 << 20)
            for _ in range(1023):
                member.write(block)
    if lie:
        data = bytearray(open(path, "rb").read())
        at = data.rfind(b"PK\x01\x02")
        struct.pack_into("<I", data, at + 24, 1)
        open(path, "wb").write(bytes(data))


def sparse(path, tail):
    with open(path, "wb") as f:
        f.truncate(2 << 30)
        f.seek(2 << 30)
        f.write(tail)


def bounded(build, work):
    rows = []
    target = os.path.join(work, "target")
    bomb = os.path.join(work, "bomb.zip")
    for lie in (False, True):
        zip_bomb(bomb, lie)
        empty_dir(target)
        argv, cwd, env = adapter(build, "PKUNZIP.EXE", [bomb, target], target)
        seconds, peak = best(argv, cwd, env, runs=3, expect=1)
        left = sum(len(files) for _, _, files in os.walk(target))
        rows.append(("ZIP bomb, 1 GiB in %d KB%s" % (os.path.getsize(bomb) // 1024,
                                                    ", directory lying" if lie else ""),
                     seconds, peak, left))
    os.remove(bomb)

    src = os.path.join(work, "sparse-src")
    empty_dir(src)
    with open(os.path.join(src, "SONG.MOD"), "wb") as f:
        f.write(bbsfix.mod_bytes(title="far away"))
    for kind, program, tail in [("zip", "PKUNZIP.EXE", None), ("arj", "ARJ.EXE", ["e"])]:
        small = os.path.join(work, "small." + kind)
        if os.path.exists(small):
            os.remove(small)
        tool = ["zip", "-q", small, "SONG.MOD"] if kind == "zip" else \
            ["arj", "a", "-y", "-i", small, "SONG.MOD"]
        subprocess.run(tool, cwd=src, check=True, stdout=subprocess.DEVNULL)
        huge = os.path.join(work, "huge." + kind)
        sparse(huge, open(small, "rb").read())
        empty_dir(target)
        argv, cwd, env = adapter(build, program, (tail or []) + [huge, target], target)
        seconds, peak = best(argv, cwd, env, runs=3, expect=None)
        _, _, code = run(argv, cwd, env)
        rows.append((f"2 GiB sparse .{kind.upper()}, archive at its end (exit {code})", seconds,
                     peak, len(os.listdir(target))))
        os.remove(huge)
    return rows


def main():
    """archive_run.py BUILD_DIR WORK [per-entry]: with per-entry, the first table alone."""
    build, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    only_per_entry = sys.argv[3:] == ["per-entry"]
    os.makedirs(work, exist_ok=True)
    lines = [f"Per archive entry, {COUNT:,} archives, tunelore against a child per archive and "
             f"against one process unpacking them all (medians of {PAIRED} turns; the ratios "
             "are the medians of each turn's):", "",
             "| Kind | tunelore ms/entry | a child each ms/entry | ratio | goal "
             "| in process ms/entry | ratio | goal |",
             "|---|---:|---:|---:|---|---:|---:|---|"]
    for r in per_entry(build, work):
        kind = r["kind"]
        limit = (f"{r['limit']:.3f} | {r['limit_ratio']:.2f} | <= {LIMIT_GOALS[kind]}"
                 if r["limit"] else "- | - | -")
        lines.append(f"| {kind} | {r['ours']:.3f} | {r['loop']:.3f} | {r['loop_ratio']:.2f} | "
                     f"<= {GOALS[kind]} | {limit} |")
    if only_per_entry:
        print("\n".join(lines))
        return
    rows, zip_ratio, arj_ratio = linear(build, work)
    lines += ["", "Linear work, the adapter alone:", "", "| Input | seconds | cost | |",
              "|---|---|---|---|"]
    lines += [f"| {name} | {s:.3f} | {cost:.2f} | {unit} |" for name, s, cost, unit in rows]
    lines += ["", f"Cost per entry, 32,000 over 8,000 entries: {zip_ratio:.2f}; "
              f"scan cost per MiB, 16 over 4 MiB: {arj_ratio:.2f} (linear: close to 1)."]
    lines += ["", "Bounded work, the adapter alone (default limits):", "",
              "| Input | seconds | peak RSS KB | files left |", "|---|---|---|---|"]
    lines += [f"| {name} | {s:.3f} | {peak} | {left} |" for name, s, peak, left in bounded(build, work)]
    text = "\n".join(lines) + "\n"
    print(text)
    with open(os.path.join(work, "results.md"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
