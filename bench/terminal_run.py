#!/usr/bin/python3
"""The terminal benchmark: tunelore drawing on a terminal against the same run writing to a file.

  terminal_run.py BUILD_DIR WORK_DIR [ENTRIES]

A tree of ENTRIES plain modules (default 10,000) as the whole-run benchmark makes it, then
"tunelore MODS.DIR 3" RUNS times with its output going to a file and RUNS times in a detached
tmux pane of 80x25, where it draws its status line and work window with the terminal display.
Every run is timed the same way, by a small timer program around it (inside the pane on the
terminal), and the runs alternate, so both see the same machine.

On the terminal tunelore pauses as a user would see it: 1000 ms after its backup, and after a
"Cannot process" entry or a file that is no module (the listing holds neither). The backup's
pause is taken off each terminal time: the timer measures it too (the time the one sleep of a
run took), since a sleep may take a little longer than asked. With its output going to a file
tunelore skips its pauses, so nothing is taken off there. Goal: at most 1.05 times. Each figure
is the best of RUNS runs.
"""

import os
import shlex
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.realpath(__file__)))
import whole_run  # noqa: E402

RUNS = 5
BACKUP_PAUSE_S = 1.0

# Runs a command, then writes its exit code and wall time; with --pause also the time a sleep
# of the backup's length takes here, so the terminal time loses what the pause really cost.
TIMER = r'''
import subprocess, sys, time
out, command = sys.argv[1], sys.argv[2:]
started = time.perf_counter()
code = subprocess.run(command).returncode
elapsed = time.perf_counter() - started
started = time.perf_counter()
time.sleep(%r)
pause = time.perf_counter() - started
with open(out, "w") as f:
    f.write(f"{code} {elapsed} {pause}\n")
''' % BACKUP_PAUSE_S


def read_timer(path):
    code, elapsed, pause = open(path).read().split()
    if int(code) != 0:
        sys.exit(f"tunelore failed with exit code {code}")
    return float(elapsed), float(pause)


def run_to_file(build_dir, tree, timer, work):
    out = os.path.join(work, "timer.out")
    with open(os.path.join(work, "tunelore.out"), "wb") as log:
        subprocess.run([sys.executable, timer, out, os.path.join(build_dir, "bin", "tunelore"),
                        "MODS.DIR", "3"], cwd=tree.start_dir, stdin=subprocess.DEVNULL,
                       stdout=log, check=True)
    elapsed, _ = read_timer(out)
    return elapsed


def run_on_terminal(build_dir, tree, timer, work):
    out = os.path.join(work, "timer.out")
    if os.path.exists(out):
        os.remove(out)
    server = f"tlbench-{os.getpid()}"
    command = " ".join(shlex.quote(word) for word in [
        sys.executable, timer, out, os.path.join(build_dir, "bin", "tunelore"), "MODS.DIR", "3"])
    tmux = ["tmux", "-L", server, "-f", "/dev/null"]
    subprocess.run(tmux + ["new-session", "-d", "-x", "80", "-y", "25", "-c", tree.start_dir,
                           f"{command}; sleep 30"], check=True, stdin=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 600
        while not os.path.exists(out) or not open(out).read().endswith("\n"):
            if time.monotonic() > deadline:
                sys.exit("tunelore did not finish on the terminal")
            time.sleep(0.05)
    finally:
        subprocess.run(tmux + ["kill-server"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    elapsed, pause = read_timer(out)
    return elapsed - pause


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    if not shutil.which("tmux"):
        sys.exit("terminal_run.py: tmux is not installed")
    build_dir, work = (os.path.abspath(a) for a in argv[:2])
    entries = int(argv[2]) if len(argv) > 2 else 10000
    os.makedirs(work, exist_ok=True)
    timer = os.path.join(work, "timer.py")
    with open(timer, "w") as f:
        f.write(TIMER)
    root = os.path.join(work, f"terminal{entries}")
    shutil.rmtree(root, ignore_errors=True)
    print(f"terminal run: {entries} modules ...", file=sys.stderr)
    tree = whole_run.build_modules(root, entries, entries)
    os.makedirs(os.path.join(tree.start_dir, "temp"), exist_ok=True)
    to_file, on_terminal = [], []
    for _ in range(RUNS):
        to_file.append(run_to_file(build_dir, tree, timer, root))
        on_terminal.append(run_on_terminal(build_dir, tree, timer, root))
    whole_run.check_described(tree, "MODS", entries)
    shutil.rmtree(root)
    f, t = min(to_file), min(on_terminal)
    text = (f"tunelore MODS.DIR 3 over {entries:,} plain modules, on a tmux terminal of 80x25 "
            f"against output to a file (best of {RUNS}; the backup's pause taken off the "
            "terminal time):\n\n"
            "| Entries | to a file s | on the terminal s | ratio (goal <= 1.05) |\n"
            "|---:|---:|---:|---:|\n"
            f"| {entries:,} | {f:.3f} | {t:.3f} | {t / f:.2f} |\n")
    with open(os.path.join(work, "terminal.md"), "w") as out:
        out.write(text)
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
