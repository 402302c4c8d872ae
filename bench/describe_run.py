#!/usr/bin/python3
"""The benchmark of --describe: one file described on its own, as a BBS's upload hook asks,
against its peers measured in the same sitting.

  describe_run.py BUILD_DIR WORK_DIR [COUNT]

Each figure is the time of COUNT starts one after the other (default 100), per start, the
median of RUNS turns in which the commands take turns:

- a plain module (a MOD without --all-formats, the S3M of tests/fixtures/modules with it):
  `tunelore --describe FILE` against `openmpt123 --info FILE`. Goal: at most 0.1.
- a ZIP holding that MOD: `tunelore --describe ZIP` against the floor of the same work, a
  static libarchive child unpacking it (`unpack_floor loop zip`, which starts one child per
  archive and empties its folder) plus `tunelore --describe` of the plain MOD. Goal: at most
  1.5.
"""

import os
import resource
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.realpath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "fixtures"))
import bbsfix  # noqa: E402

RUNS = 7
FIXTURES = os.path.join(HERE, "..", "tests", "fixtures", "modules")


def per_start(commands, cwd):
    """Seconds per start of the commands run one after the other: the wall clock's, and the
    processor time the children took (user and system), which the load of other processes
    and the cost of starting a process from here touch less."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    started = time.perf_counter()
    for command in commands:
        subprocess.run(command, cwd=cwd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wall = time.perf_counter() - started
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall / len(commands), cpu / len(commands)


def main():
    build, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 100
    tunelore = os.path.join(build, "bin", "tunelore")
    floor = os.path.join(build, "bin", "unpack_floor")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    mod = os.path.join(work, "PLAIN.MOD")
    with open(mod, "wb") as f:
        f.write(bbsfix.mod_bytes("benched", orders=[0, 1, 2], volumes=[64] * 8))
    s3m = os.path.join(work, "GOOSE.S3M")
    shutil.copy(os.path.join(FIXTURES, "gd-giirm.s3m"), s3m)
    archive = bbsfix.make_archive(os.path.join(work, "PLAIN.ZIP"), [("README.TXT", "read me"), ("PLAIN.MOD", open(mod, "rb").read())])
    scratch = os.path.join(work, "floor-temp")
    os.makedirs(scratch)
    for check in ([tunelore, "--describe", mod], [tunelore, "--describe", archive]):
        out = subprocess.run(check, capture_output=True, check=True).stdout.decode()
        if not out.startswith('"benched"'):
            sys.exit(f"{' '.join(check)} said {out!r}")

    cases = {
        "MOD": ([[tunelore, "--describe", mod]], [["openmpt123", "--info", mod]]),
        "S3M, --all-formats": ([[tunelore, "--describe", "--all-formats", s3m]], [["openmpt123", "--info", s3m]]),
        "ZIP holding the MOD": ([[tunelore, "--describe", archive]],
                                [[floor, "loop", "zip", scratch, archive], [tunelore, "--describe", mod]]),
    }
    rows = []
    for name, (ours, peer) in cases.items():
        walls, cpus = [], []
        for _ in range(RUNS):
            a_wall, a_cpu = per_start(ours * count, work)
            b_wall, b_cpu = per_start(peer * count, work)
            # The peer's figure is that of all its commands together.
            b_wall, b_cpu = b_wall * len(peer), b_cpu * len(peer)
            walls.append((a_wall, b_wall, a_wall / b_wall))
            cpus.append((a_cpu, b_cpu, a_cpu / b_cpu))
        median = statistics.median
        rows.append((name, [median(w[i] for w in walls) for i in range(3)], [median(c[i] for c in cpus) for i in range(3)]))
    print("| File | tunelore --describe (ms) | peer (ms) | ratio | processor time: ours (ms) | peer (ms) | ratio |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    for name, wall, cpu in rows:
        print(f"| {name} | {wall[0] * 1e3:.2f} | {wall[1] * 1e3:.2f} | {wall[2]:.3f} | "
              f"{cpu[0] * 1e3:.2f} | {cpu[1] * 1e3:.2f} | {cpu[2]:.3f} |")
    shutil.rmtree(work)


if __name__ == "__main__":
    main()
