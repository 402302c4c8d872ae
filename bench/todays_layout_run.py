#!/usr/bin/python3
"""Renegade's file bases of today against the early layout: the same run, the same modules.

  todays_layout_run.py BUILD_DIR WORK_DIR [ENTRIES]

Two BBSs of ENTRIES plain modules (default 10,000), each entry with a description and no
extended text: one in the early layout (FBASES.DAT of 237-byte records, 146-byte listing
records, EXTENDED.DAT), one as the releases of today keep it (221-byte FBASES.DAT records,
124-byte listing records, the area's .EXT file). Modes 2 (a new text for every entry: a new
EXTENDED.DAT record, or an append to .EXT) and 3 (the description rewritten) run on each,
the files put back before every run; each figure is the best of RUNS runs, the two BBSs taking
turns. The goal: today's layout costs at most 1.1 times the early one.
"""

import os
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "tests", "fixtures"))
import bbsfix  # noqa: E402

RUNS = 5
MODULE = bbsfix.mod_bytes("bench", orders=[0], volumes=[64] * 4)


def pstr(text, field):
    raw = text.encode("latin-1")
    return bytes([len(raw)]) + raw + bytes(field - len(raw))


def todays_listing_record(name, description, size):
    return (pstr(bbsfix.pad_name(name), 12) + pstr(description, 50) + bytes(6) + struct.pack("<I", size)
            + struct.pack("<H", 1) + pstr("THE SYSOP", 36) + struct.pack("<I", 1700000000)
            + struct.pack("<ih", -1, 0) + bytes(1))


def todays_fbase(name, base, dl_path):
    return (pstr(name, 40) + pstr(base, 8) + pstr(dl_path, 40) + pstr(dl_path, 40) + bytes(2)
            + pstr("", 20) + bytes(2) + pstr("", 20) * 3 + bytes(1))


def build(root, entries, today):
    entries_desc = [{"name": f"M{i:05}.MOD", "host_name": f"m{i:05}.mod", "content": MODULE,
                     "description": "old text"} for i in range(entries)]
    tree = bbsfix.build(root, {"areas": [{"name": "Modules", "base": "MODS", "dir": "FILES/MODS",
                                          "entries": entries_desc}], "start": "TL"})
    if today:
        area_dir = bbsfix.dos_path(os.path.join(tree.root, "FILES", "MODS"), trailing=True)
        with open(tree.fbases_path, "wb") as f:
            f.write(todays_fbase("Modules", "MODS", area_dir))
        with open(tree.listing("MODS"), "wb") as f:
            f.write(b"".join(todays_listing_record(e["name"], "old text", len(MODULE)) for e in entries_desc))
        os.remove(tree.extended_path)
        open(os.path.join(tree.data_dir, "MODS.EXT"), "wb").close()
    return tree


def snapshot(tree):
    return {name: open(os.path.join(tree.data_dir, name), "rb").read() for name in os.listdir(tree.data_dir)}


def restore(tree, state):
    for name, data in state.items():
        with open(os.path.join(tree.data_dir, name), "wb") as f:
            f.write(data)
    shutil.rmtree(os.path.join(tree.start_dir, "backup"), ignore_errors=True)


def timed(build_dir, tree, mode, state):
    restore(tree, state)
    env = dict(os.environ, TUNELORE_LOG="off", TUNELORE_BACKUP_GENERATIONS="0")
    with open(os.devnull, "wb") as out:
        start = time.perf_counter()
        done = subprocess.run([os.path.join(build_dir, "bin", "tunelore"), "MODS.DIR", str(mode)],
                              cwd=tree.start_dir, env=env, stdout=out, stderr=subprocess.PIPE)
        seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"tunelore ended with {done.returncode}: {done.stderr.decode()}")
    return seconds


def main(argv):
    if len(argv) < 3:
        sys.exit(__doc__)
    build_dir, work = os.path.abspath(argv[1]), os.path.abspath(argv[2])
    entries = int(argv[3]) if len(argv) > 3 else 10000
    shutil.rmtree(work, ignore_errors=True)
    early = build(os.path.join(work, "early"), entries, False)
    today = build(os.path.join(work, "today"), entries, True)
    states = {id(early): snapshot(early), id(today): snapshot(today)}
    print(f"{entries} plain entries, best of {RUNS} runs")
    print(f"{'mode':>4}  {'early s':>8}  {'today s':>8}  {'ratio':>6}  goal 1.10")
    worst = 0.0
    for mode in (2, 3):
        best = {id(early): float("inf"), id(today): float("inf")}
        for _ in range(RUNS):
            for tree in (early, today):
                best[id(tree)] = min(best[id(tree)], timed(build_dir, tree, mode, states[id(tree)]))
        ratio = best[id(today)] / best[id(early)]
        worst = max(worst, ratio)
        print(f"{mode:>4}  {best[id(early)]:8.3f}  {best[id(today)]:8.3f}  {ratio:6.2f}")
    shutil.rmtree(work, ignore_errors=True)
    return 0 if worst <= 1.10 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
