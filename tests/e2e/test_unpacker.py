"""tunelore's own adapters served by one unpacker per run: the same screens, log lines,
records and temp as when each archive gets an adapter of its own; a hung or killed unpacker
fails its archive alone; an archiver that is not ours still runs once per archive."""

import glob
import io
import os
import re
import shutil
import signal
import subprocess
import time
import unittest
import zipfile

from e2e_support import BIN_DIR, BbsTestCase, bbsfix, read_file
from test_archive_failures import FAILED, alive, descendants, install
from test_run_log import log_lines

ADAPTERS = ("PKUNZIP.EXE", "ARJ.EXE", "LHARC.EXE")
LIMITS = {"TUNELORE_ARCHIVE_MAX_BYTES": "20000", "TUNELORE_ARCHIVE_MAX_ENTRIES": "5"}
# Records each start, then is the adapter of the folder beside it: a program that is not
# ours, so it runs once per archive.
WRAPPER = """#!/bin/sh
echo "${{0##*/}}" >> '{log}'
exec '{real}' "$@"
"""


def song(title):
    return {"module": {"title": title, "orders": [0, 1], "volumes": [64] * 4}}


def packed(path, members, kind):
    """The bytes of an archive made by the real tool."""
    bbsfix.make_archive(path, members, kind=kind)
    data = read_file(path)
    os.remove(path)
    return data


def zip_with_names(names):
    """A ZIP whose member names are stored as given; the zip tool would clean them."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        for name in names:
            z.writestr(name, bytes(bbsfix.mod_bytes(title="evil")))
    return buffer.getvalue()


def entries(scratch):
    damaged = bytearray(packed(os.path.join(scratch, "d.zip"), [("SONG.MOD", song("x"))], "zip"))
    damaged[60:80] = bytes(20)
    return [
        {"name": "FIRST.ZIP", "archive": {"members": [("README.TXT", "read me"),
                                                      ("SONG.MOD", song("zipped"))]}},
        {"name": "FIRST.LZH", "archive": {"members": [("TUNE.MOD", song("lha'd"))]}},
        {"name": "FIRST.ARJ", "archive": {"members": [("sub/DEEP.MOD", song("arj'd")),
                                                      ("TWO.MOD", song("second"))]}},
        {"name": "PICS.ZIP", "archive": {"members": [("PIC.GIF", "GIF89a")]}},
        {"name": "DAMAGED.ZIP", "content": bytes(damaged)},
        {"name": "JUNK.LZH", "content": b"no archive at all" * 10},
        {"name": "HUGE.LZH", "archive": {"members": [("BIG.TXT", "x" * 30000),
                                                     ("SONG.MOD", song("too big"))]}},
        {"name": "MANY.ARJ", "archive": {"members": [(f"F{i}.TXT", "f") for i in range(6)]}},
        {"name": "DOTTED.ZIP", "archive": {"members": [(".hidden.mod", song("hidden")),
                                                       ("SONG.MOD", song("dotted"))]}},
        {"name": "ESCAPE.ZIP", "content": zip_with_names(["../ESCAPE.MOD", "SONG.MOD"])},
        {"name": "AGAIN.ZIP", "archive": {"members": [("SONG.MOD", song("after failures"))]}},
        {"name": "AGAIN.LZH", "archive": {"members": [("SONG.MOD", song("lha again"))]}},
        {"name": "AGAIN.ARJ", "archive": {"members": [("SONG.MOD", song("arj again"))]}},
        {"name": "LAST.MOD", **song("plain")},
    ]


class ServedLikeOnceTest(BbsTestCase):

    def run_in(self, name, adapters):
        """One run over a tree of its own, its archivers in the folder adapters."""
        root = self.host(name)
        tree = bbsfix.build(root, {
            "areas": [{"name": "Music", "base": "MODS", "dir": "FILES/MODS",
                       "area_dir": "C:\\FILES\\MODS\\", "entries": entries(self.host())}],
            "config": {"pkunzip": "D:\\", "arj": "D:\\", "lharc": "D:\\",
                       "data": "C:\\DATA\\"}, "start": "TL"})
        self.env = dict(self.env, TUNELORE_DRIVES=f"C={root};D={adapters}", **LIMITS)
        result = self.run_tunelore("MODS.DIR", "2", cwd=tree.start_dir)
        return {"code": result.code, "lines": result.lines, "stderr": result.stderr,
                "summary": re.sub(r"\d+\.\d s", "T s", result.summary or ""),
                "log": [re.sub(r"\d+\.\d s", "T s", line)
                        for line in log_lines(os.path.join(tree.start_dir, "TUNELORE.LOG"))],
                "listing": read_file(tree.listing("MODS")),
                "extended": read_file(tree.extended_path),
                "temp": sorted(os.listdir(os.path.join(tree.start_dir, "temp")))}

    def test_screens_log_records_and_temp_as_with_one_adapter_per_archive(self):
        once = self.host("once")
        calls = self.host("calls.log")
        os.makedirs(os.path.join(once, "real"))
        for name in ADAPTERS:
            shutil.copy(os.path.join(BIN_DIR, name), os.path.join(once, "real", name))
        for name in ADAPTERS:
            install(once, [name], WRAPPER.format(log=calls, real=os.path.join(once, "real", name)))

        served = self.run_in("served", BIN_DIR)
        alone = self.run_in("alone", once)

        # Every archive ran an adapter of its own in the second run.
        self.assertEqual(read_file(calls).decode().split(),
                         ["PKUNZIP.EXE", "LHARC.EXE", "ARJ.EXE", "PKUNZIP.EXE", "PKUNZIP.EXE",
                          "LHARC.EXE", "LHARC.EXE", "ARJ.EXE", "PKUNZIP.EXE", "PKUNZIP.EXE",
                          "PKUNZIP.EXE", "LHARC.EXE", "ARJ.EXE"])
        self.assertEqual(served["code"], FAILED, served["stderr"])
        for key in ("code", "lines", "summary", "log", "listing", "extended", "temp"):
            self.assertEqual(served[key], alone[key], key)
        # The failures are there to compare: refusals, a damaged upload, the limits.
        log = "\n".join(served["log"])
        for expected in ["DAMAGED.ZIP archiver failed", "JUNK.LZH archiver failed",
                         "more than 20000 bytes", "more than 5 entries",
                         "DOTTED.ZIP written: description",
                         "ESCAPE.ZIP archiver failed", "PICS.ZIP no module in the archive",
                         "AGAIN.ARJ written: description"]:
            self.assertIn(expected, log)
        self.assertEqual(served["temp"], [])


# Debian's arj, but an archive named SLOW.ARJ is never finished: arj says it started and waits.
# It marks its start in the staging folder, the one place it may write.
SLOW_ARJ = """#!/bin/sh
case "$*" in
  *SLOW.ARJ*) : > ARJ-STARTED; exec sleep 60 ;;
esac
exec /usr/bin/arj "$@"
"""


class UnpackerFailureTest(BbsTestCase):
    """An unpacker that hangs or is killed on an archive fails that archive; a fresh one
    serves the next."""

    def start(self, seconds):
        tools = self.host("TOOLS")
        install(tools, ["arj"], SLOW_ARJ)
        self.env["PATH"] = tools + ":" + self.env["PATH"]
        self.env["TUNELORE_ARCHIVE_SECONDS"] = str(seconds)
        self.tree = self.build([
            {"name": "FIRST.ARJ", "archive": {"members": [("ONE.MOD", song("first"))]}},
            {"name": "SLOW.ARJ", "archive": {"members": [("TWO.MOD", song("never"))]}},
            {"name": "NEXT.ARJ", "archive": {"members": [("THREE.MOD", song("next"))]}},
            {"name": "NEXT.ZIP", "archive": {"members": [("FOUR.MOD", song("zip"))]}}])
        self.out = open(self.host("out.txt"), "w+")
        self.addCleanup(self.out.close)
        run = subprocess.Popen([os.path.join(BIN_DIR, "tunelore"), "MODS.DIR", "3"],
                               cwd=self.host("TL"), env=self.env, stdin=subprocess.DEVNULL,
                               stdout=self.out, stderr=subprocess.DEVNULL)
        self.addCleanup(run.kill)
        deadline = time.monotonic() + 20
        while not glob.glob(os.path.join(self.temp_host(), ".unpack-*", "ARJ-STARTED")):
            self.assertIsNone(run.poll(), "arj never started")
            self.assertLess(time.monotonic(), deadline, "arj never started")
            time.sleep(0.01)
        return run

    def finish(self, run, failure_lines):
        self.assertEqual(run.wait(timeout=30), FAILED)
        self.out.seek(0)
        lines = self.out.read().split("\n")
        for line in failure_lines:
            self.assertIn(line, lines)
        listing = bbsfix.read_dir(self.tree.listing("MODS"))
        # Each song: its title, orders 0 and 1, four samples at full volume.
        for index, summary in [(0, '"first" - Length 2.  4 samples.'), (2, '"next" - Length 2.  4 samples.'),
                               (3, '"zip" - Length 2.  4 samples.')]:
            self.assertEqual(listing[index].description, summary)
        self.assertEqual(listing[1].description, "")
        log = read_file(self.host("TL", "TUNELORE.LOG")).decode()
        self.assertIn("SLOW.ARJ archiver failed: ARJ.EXE ended with exit code 137", log)
        self.assertEqual(os.listdir(self.temp_host()), [])

    def test_a_hung_unpacker_is_stopped_at_the_time_limit(self):
        run = self.start(1)
        self.finish(run, ["ARJ.EXE: no answer within 1 second; stopped",
                          "D:\\ARJ.EXE ended with exit code 137."])

    def test_a_killed_unpacker_fails_its_archive_and_arj_dies_with_it(self):
        run = self.start(60)
        children = descendants(run.pid)
        self.assertEqual(len(children), 2, children)  # the unpacker and the arj it started
        unpacker = children[0]
        with open(f"/proc/{unpacker}/cmdline", "rb") as f:
            # Started to serve, and told the archive limits (here the defaults) on its command line.
            self.assertTrue(f.read().endswith(b".EXE\0--serve\0TUNELORE_ARCHIVE_MAX_BYTES=268435456\0"
                                              b"TUNELORE_ARCHIVE_MAX_ENTRIES=10000\0"))
        os.kill(unpacker, signal.SIGKILL)
        self.finish(run, ["D:\\ARJ.EXE ended with exit code 137."])
        deadline = time.monotonic() + 5
        while alive(children[1]) and time.monotonic() < deadline:
            time.sleep(0.01)
        self.assertFalse(alive(children[1]), "arj outlived its unpacker")


if __name__ == "__main__":
    unittest.main()
