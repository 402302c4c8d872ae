"""Archives that cannot be unpacked, as a sysop meets them: command lines too long for a short
text, a mistyped archiver path, a damaged upload, a run killed while an archiver works. Each
is reported in the work window, the walk goes on, and the run ends with exit code 110."""

import glob
import os
import signal
import stat
import time
import unittest

from e2e_support import BbsTestCase, bbsfix, read_file

FAILED = 110

# Records its name and arguments and unpacks nothing; ends with code 0.
RECORDER = """#!/bin/sh
{{ printf '%s' "${{0##*/}}"; for a in "$@"; do printf ' %s' "$a"; done; echo; }} >> '{log}'
"""


def install(folder, names, script):
    os.makedirs(folder, exist_ok=True)
    for name in names:
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write(script)
        os.chmod(path, stat.S_IRWXU)


class TailLengthTest(BbsTestCase):
    """A command tail or program path of 255 characters runs; at 256 the text would be cut,
    and the entry gets the "Cannot process" lines instead."""

    # 24 levels of eight letters and one of three: TempDir is 230 characters long.
    START = "TL/" + "ABCDEFGH/" * 24 + "ABC"
    TEMP = "C:\\" + START.replace("/", "\\") + "\\temp"

    def setUp(self):
        super().setUp()
        self.assertEqual(len(self.TEMP), 230)
        self.log = self.host("calls.log")

    def run_area(self, names, config):
        tree = bbsfix.build(self.root, {
            "areas": [{"name": "Music", "base": "MODS", "dir": "FILES/MODS",
                       "area_dir": "C:\\FILES\\MODS\\",
                       "entries": [{"name": n, "missing": True} for n in names]}],
            "config": dict(config, data="C:\\DATA\\"), "start": self.START})
        del tree
        return self.run_tunelore("MODS.DIR", "2", cwd=self.host(self.START))

    def calls(self):
        return read_file(self.log).decode().splitlines() if os.path.exists(self.log) else []

    def test_tails_at_and_one_over_the_limit(self):
        install(self.host("FAKE"), ["PKUNZIP.EXE", "ARJ.EXE"], RECORDER.format(log=self.log))
        # ZIP: 14 + name + 1 + 230; ARJ: 2 + 14 + name + 1 + 230.
        cases = [("ABCDEF.ZIP", 255), ("ABCDEFG.ZIP", 256), ("ABCD.ARJ", 255), ("ABCDE.ARJ", 256)]
        result = self.run_area([name for name, _ in cases],
                               {"pkunzip": "C:\\FAKE\\", "arj": "C:\\FAKE\\", "lharc": ""})
        self.assertEqual(result.code, FAILED, result.stderr)
        self.assertEqual(self.calls(), [
            f"PKUNZIP.EXE C:\\FILES\\MODS\\ABCDEF.ZIP {self.TEMP}",
            f"ARJ.EXE e C:\\FILES\\MODS\\ABCD.ARJ {self.TEMP}"])
        for name, length in cases:
            self.assertEqual(f"Cannot process {bbsfix.pad_name(name)}." in result.lines,
                             length > 255, name)

    def test_lharc_paths_at_and_one_over_the_limit(self):
        # "C:\" and 27 levels of "ABCDEFGH\": 246 characters, and LHARC.EXE makes 255.
        folder = "ABCDEFGH/" * 27
        install(self.host(folder), ["LHARC.EXE"], RECORDER.format(log=self.log))
        fits = "C:\\" + folder.replace("/", "\\")
        for lharc, runs in [(fits, True), (fits + "X", False)]:
            with self.subTest(length=len(lharc) + 9):
                if os.path.exists(self.log):
                    os.remove(self.log)
                result = self.run_area(["SONG.LZH"], {"pkunzip": "", "arj": "", "lharc": lharc})
                self.assertEqual(result.code, 0 if runs else FAILED, result.stderr)
                self.assertEqual(self.calls(), ["LHARC.EXE e C:\\FILES\\MODS\\\\SONG.LZH"]
                                 if runs else [])
                self.assertEqual("Cannot process SONG    .LZH." in result.lines, not runs)


class FailureTest(BbsTestCase):

    def test_wrong_path_and_damaged_archive_are_shown_and_the_walk_goes_on(self):
        module = {"title": "after the failures"}
        tree = self.build([{"name": "BAD.ZIP", "content": b"PK\x03\x04 not really a zip"},
                           {"name": "SONG.ARJ", "content": b"no archive at all"},
                           {"name": "LAST.MOD", "module": module}],
                          config={"pkunzip": "D:\\", "arj": "C:\\NOWHERE\\", "lharc": "D:\\"})

        result = self.run_tunelore("MODS.DIR", "3")

        self.assertEqual(result.code, FAILED, result.stderr)
        lines = result.lines
        bad = lines.index("D:\\PKUNZIP.EXE ended with exit code 1.")
        self.assertTrue(lines[bad - 1].startswith(
            "PKUNZIP.EXE: C:\\FILES\\MODS\\BAD.ZIP: not a ZIP archive"), lines[bad - 1])
        self.assertIn("Cannot run C:\\NOWHERE\\ARJ.EXE (file not found).", lines)
        # The walk reached its end: the module after them is described.
        self.assertEqual(bbsfix.read_dir(tree.listing("MODS"))[2].description,
                         '"after the failures" - Length 1.  4 samples.')
        self.assertEqual(os.listdir(self.temp_host()), [])


class KilledRunTest(BbsTestCase):
    """tunelore killed while arj unpacks: arj and the adapter die with it, and the next run,
    which needs the lock on temp, finds temp as a run leaves it."""

    def test_no_archiver_outlives_the_run(self):
        tools = self.host("TOOLS")
        # Stands in for Debian's arj: leaves a file in the staging directory and waits, with
        # nothing but its shell, which is all the adapter's rules let it start.
        install(tools, ["arj"], "#!/bin/sh\necho left > STALE.MOD\nwhile :; do :; done\n")
        path = self.env["PATH"]
        self.env["PATH"] = tools + ":" + path
        tree = self.build([{"name": "SLOW.ARJ",
                            "archive": {"members": {"song.mod": {"module": {"title": "packed"}}}}},
                           {"name": "SONG.MOD", "module": {"title": "second run"}}])
        run = self.start_tunelore("MODS.DIR", "3")
        deadline = time.monotonic() + 20
        while not glob.glob(os.path.join(self.temp_host(), ".unpack-*", "STALE.MOD")) and time.monotonic() < deadline:
            time.sleep(0.01)
        self.assertTrue(glob.glob(os.path.join(self.temp_host(), ".unpack-*", "STALE.MOD")), "arj never started")
        children = descendants(run.pid)
        self.assertEqual(len(children), 2, children)

        run.send_signal(signal.SIGKILL)
        run.wait()
        deadline = time.monotonic() + 5
        while any(alive(pid) for pid in children) and time.monotonic() < deadline:
            time.sleep(0.01)
        self.assertFalse([pid for pid in children if alive(pid)], "a child outlived the run")

        # The real arj now: the archive's own module and the plain one get described.
        self.env["PATH"] = path
        result = self.run_tunelore("MODS.DIR", "3")
        self.assertEqual(result.code, 0, result.lines)
        listing = bbsfix.read_dir(tree.listing("MODS"))
        self.assertEqual(listing[0].description, '"packed" - Length 1.  4 samples.')
        self.assertEqual(listing[1].description, '"second run" - Length 1.  4 samples.')
        self.assertEqual(os.listdir(self.temp_host()), [])


def descendants(pid):
    found = []
    pending = [pid]
    while pending:
        parent = pending.pop()
        try:
            with open(f"/proc/{parent}/task/{parent}/children") as f:
                kids = [int(k) for k in f.read().split()]
        except OSError:
            kids = []
        found.extend(kids)
        pending.extend(kids)
    return found


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().split(") ")[-1].split()[0] != "Z"
    except OSError:
        return False


if __name__ == "__main__":
    unittest.main()
