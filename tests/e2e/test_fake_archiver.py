"""The archivers as tunelore starts them, seen by stand-ins that record what they get, and
two runs that meet at one scratch directory."""

import os
import stat
import unittest

from e2e_support import TEMP_DOS, BbsTestCase, bbsfix, read_file

FAKE_DOS = "C:\\FAKE\\"
FAKE_CONFIG = {"pkunzip": FAKE_DOS, "arj": FAKE_DOS, "lharc": FAKE_DOS}

# Each call appends its program name, its directory and its arguments, one per line.
RECORDER = """#!/bin/sh
{{ printf 'program=%s\\n' "${{0##*/}}"; printf 'cwd=%s\\n' "$(pwd -P)"
  for a in "$@"; do printf 'arg=%s\\n' "$a"; done; printf 'end\\n'; }} >> '{log}'
exit 3
"""

# Marks that it started, then waits until the test lets it go.
WAITER = """#!/bin/sh
: > '{started}'
i=0
while [ ! -e '{release}' ] && [ $i -lt 400 ]; do sleep 0.05; i=$((i + 1)); done
"""


def install_fake(folder, script):
    os.makedirs(folder, exist_ok=True)
    for name in ["PKUNZIP.EXE", "ARJ.EXE", "LHARC.EXE"]:
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(script)
        os.chmod(path, stat.S_IRWXU)


def read_calls(log):
    calls = []
    if not os.path.exists(log):
        return calls
    call = None
    for line in read_file(log).decode("latin-1").split("\n"):
        if line.startswith("program="):
            call = {"program": line[8:], "args": []}
        elif line.startswith("cwd="):
            call["cwd"] = line[4:]
        elif line.startswith("arg="):
            call["args"].append(line[4:])
        elif line == "end":
            calls.append(call)
    return calls


class FakeArchiverTest(BbsTestCase):

    def setUp(self):
        super().setUp()
        self.log = self.host("calls.log")
        install_fake(self.host("FAKE"), RECORDER.format(log=self.log))
        # Programs that a shell would run for the names below; they leave a mark if run.
        self.traps = self.host("TRAPS")
        os.makedirs(self.traps)
        for name in ["X", "B", "touch", "rm"]:
            path = os.path.join(self.traps, name)
            with open(path, "w") as f:
                f.write(f"#!/bin/sh\n: > '{self.host('INJECTED')}'\n")
            os.chmod(path, stat.S_IRWXU)
        self.env["PATH"] = self.traps + ":" + self.env.get("PATH", "/usr/bin:/bin")

    def test_command_tails_of_the_three_archivers(self):
        # (stored name, program, arguments it receives); the archives need not exist.
        cases = [
            ("SONG    .ZIP", "PKUNZIP.EXE", ["C:\\FILES\\MODS\\SONG.ZIP", TEMP_DOS]),
            ("SONG    .ARJ", "ARJ.EXE", ["e", "C:\\FILES\\MODS\\SONG.ARJ", TEMP_DOS]),
            ("SONG    .LZH", "LHARC.EXE", ["e", "C:\\FILES\\MODS\\\\SONG.LZH"]),
            ("A;B$(X).ZIP", "PKUNZIP.EXE", ["C:\\FILES\\MODS\\A;B$(X).ZIP", TEMP_DOS]),
            ("`X`|B&.ARJ", "ARJ.EXE", ["e", "C:\\FILES\\MODS\\`X`|B&.ARJ", TEMP_DOS]),
            ("A>B\"'*.LZH", "LHARC.EXE", ["e", "C:\\FILES\\MODS\\\\A>B\"'*.LZH"]),
            ("A B\x01;X.ZIP", "PKUNZIP.EXE", ["C:\\FILES\\MODS\\AB;X.ZIP", TEMP_DOS]),
        ]
        entries = [{"name": f"E{i}", "stored": stored, "missing": True}
                   for i, (stored, _, _) in enumerate(cases)]
        tree = self.build(entries, config=FAKE_CONFIG)
        listing_before = read_file(tree.listing("MODS"))

        result = self.run_tunelore("MODS.DIR", "2")

        # The stand-in ends with code 3 each time: every archive failed.
        self.assertEqual(result.code, 110, result.stderr)
        self.assertEqual(result.lines.count(f"{FAKE_DOS}PKUNZIP.EXE ended with exit code 3."), 3)
        calls = read_calls(self.log)
        self.assertEqual([(c["program"], c["args"]) for c in calls],
                         [(program, args) for _, program, args in cases])
        self.assertEqual({c["cwd"] for c in calls}, {self.temp_host()})
        self.assertFalse(os.path.exists(self.host("INJECTED")), "a shell ran a listed name")
        self.assertEqual(read_file(tree.listing("MODS")), listing_before)
        self.assertEqual(os.listdir(self.temp_host()), [])

    def test_a_module_left_by_the_archiver_is_described(self):
        # What the archiver leaves in temp is used.
        data = bbsfix.mod_bytes(title="from the stand-in", orders=[0, 1, 2])
        with open(self.host("FAKE", "SONG.MOD"), "wb") as f:
            f.write(data)
        script = RECORDER.format(log=self.log).replace(
            "exit 3", f"cp '{self.host('FAKE', 'SONG.MOD')}' . ; exit 0")
        install_fake(self.host("FAKE"), script)
        tree = self.build([{"name": "PACK.ARJ", "missing": True}], config=FAKE_CONFIG)
        result = self.run_tunelore("MODS.DIR", "3")
        self.assertEqual(result.code, 0, result.stderr)
        self.assertEqual(bbsfix.read_dir(tree.listing("MODS"))[0].description,
                         '"from the stand-in" - Length 3.  4 samples.')
        self.assertEqual(os.listdir(self.temp_host()), [])


class LockTest(BbsTestCase):

    def test_a_second_run_stops_while_the_first_holds_temp(self):
        started = self.host("started")
        release = self.host("release")
        install_fake(self.host("FAKE"), WAITER.format(started=started, release=release))
        second = {"name": "Second area", "base": "OTHER", "dir": "FILES/OTHER",
                  "area_dir": "C:\\FILES\\OTHER\\",
                  "entries": [{"name": "SONG.MOD", "module": {"title": "other"}}]}
        tree = self.build([{"name": "SLOW.ZIP", "missing": True}], config=FAKE_CONFIG,
                          more_areas=[second])
        before = tree.snapshot()
        first = self.start_tunelore("MODS.DIR", "2")
        self.wait_for_file(started, "the first run ended before its archiver", still_running=first)

        result = self.run_tunelore("OTHER.DIR", "3")

        self.assertEqual(result.code, 1, result.stderr)
        self.assertEqual(result.lines, [f"Error!  Another run is using {TEMP_DOS}."])
        self.assertEqual(sorted(os.listdir(self.host("TL", "backup"))),
                         ["EXTENDED.DAT", "MODS.DIR"])
        self.assertEqual(tree.snapshot(), before)

        with open(release, "w"):
            pass
        self.assertEqual(first.wait(timeout=20), 0)
        # The lock goes with the run: the second area is described now.
        result = self.run_tunelore("OTHER.DIR", "3")
        self.assertEqual(result.code, 0, result.stderr)
        self.assertEqual(bbsfix.read_dir(tree.listing("OTHER"))[0].description,
                         '"other" - Length 1.  4 samples.')


if __name__ == "__main__":
    unittest.main()
