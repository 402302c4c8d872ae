"""Whole runs over the listing that meets every road through the walk, held to what the program
wrote and showed before its per-entry path was cut down (tests/e2e/golden/mixed_runs.txt):
every record each run changed, byte for byte, the files' sizes, the exit code, every line of
the output and of the run log. The file was captured once from that program (`python3
test_golden_runs.py --capture FILE`) and read through record by record against the tables of
test_whole_run.py. A change meant to change what a run writes or shows captures it again and
reviews the difference line by line; a change meant to keep them keeps this file as it is.

Both early record layouts: 146-byte listing records beside four-line EXTENDED.DAT records,
148-byte ones beside nine-line records. In each, modes 1 to 4 from the listing as uploaded,
then mode 1 and mode 2 over what mode 1 left.
"""

import os
import re
import shutil
import sys
import unittest

from e2e_support import BbsTestCase, read_file
from test_whole_run import EXTENDED_BEFORE, HIDDEN, MIXED

GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "golden", "mixed_runs.txt")
LAYOUTS = [(146, 4), (148, 9)]
RUNS = [("1",), ("2",), ("3",), ("4",), ("1", "1"), ("1", "2")]
STAMP = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d ")
SECONDS = re.compile(r"\), \d+\.\d s, exit code")


def hex_lines(data):
    """The bytes, 32 a line: their hex, then the printable ones (others as '.')."""
    return [data[i:i + 32].hex() + "  " +
            "".join(chr(b) if 32 <= b < 127 else "." for b in data[i:i + 32])
            for i in range(0, len(data), 32)]


def changed_records(name, before, after, size):
    """The file's size and each record whose bytes differ from before (or are new)."""
    lines = [f"{name}: {len(before)} -> {len(after)} bytes"]
    for at in range(0, max(len(before), len(after)), size):
        old, new = before[at:at + size], after[at:at + size]
        if old != new:
            lines.append(f"{name} record {at // size}:")
            lines += ["  " + line for line in hex_lines(new)]
    return lines


def plain(line):
    """A line with its clock readings taken out: the log's time stamp, the run's seconds."""
    return SECONDS.sub("), N s, exit code", STAMP.sub("STAMP ", line))


class GoldenRunsTest(BbsTestCase):

    def record(self, layout, lines, modes):
        """What runs of the modes in turn wrote and showed over a fresh tree of MIXED."""
        tree = self.build(MIXED, extended=EXTENDED_BEFORE, layout=layout, lines=lines)
        os.makedirs(self.temp_host())
        with open(os.path.join(self.temp_host(), HIDDEN), "wb") as f:
            f.write(b"left alone")
        log = self.host("TL", "TUNELORE.LOG")
        text = [f"== layout {layout}, {lines} lines, modes {' then '.join(modes)}"]
        for mode in modes:
            listing = read_file(tree.listing("MODS"))
            extended = read_file(tree.extended_path)
            if os.path.exists(log):
                os.remove(log)
            result = self.run_tunelore("MODS.DIR", mode)
            text.append(f"-- mode {mode}: exit code {result.code}")
            text += ["output: " + plain(line) for line in result.output.split("\n")]
            text += ["log: " + plain(line) for line in read_file(log).decode("latin-1").split("\n")]
            text += changed_records("MODS.DIR", listing, read_file(tree.listing("MODS")), layout)
            text += changed_records("EXTENDED.DAT", extended, read_file(tree.extended_path),
                                    204 if lines == 4 else 459)
            text.append("temp: " + " ".join(sorted(os.listdir(self.temp_host()))))
        return text

    def everything(self):
        text = []
        for layout, lines in LAYOUTS:
            for modes in RUNS:
                text += self.record(layout, lines, modes)
                # Each series on a tree of its own.
                shutil.rmtree(self.root)
                os.makedirs(self.root)
        return text

    def test_every_run_writes_and_shows_what_it_did_before(self):
        with open(GOLDEN, encoding="latin-1") as f:
            golden = f.read().split("\n")
        got = self.everything()
        for number, (line, wanted) in enumerate(zip(got, golden), 1):
            self.assertEqual(line, wanted, f"line {number} of {GOLDEN}")
        self.assertEqual(len(got), len(golden))


if __name__ == "__main__" and sys.argv[1:2] == ["--capture"]:
    case = GoldenRunsTest("test_every_run_writes_and_shows_what_it_did_before")
    case.setUp()
    try:
        with open(sys.argv[2], "w", encoding="latin-1") as out:
            out.write("\n".join(case.everything()))
    finally:
        case.doCleanups()
