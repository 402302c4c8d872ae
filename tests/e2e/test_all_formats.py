"""Whole runs with --all-formats on real S3M, XM and IT modules, plain and in real archives,
beside MODs that must come out as without the option; and a 2 GiB file named .IT."""

import os
import resource
import subprocess
import time
import unittest

from e2e_support import (ALL_ARCHIVERS, AREA_DOS, DIR_SIZE, EXT_SIZE, BbsTestCase, SOURCE_DIR,
                         TEMP_DOS, bbsfix, get_text, pointer_of, read_file)

FIXTURES = os.path.join(SOURCE_DIR, "tests", "fixtures", "modules")


def fixture(name):
    return read_file(os.path.join(FIXTURES, name))


MOD = dict(title="plain module", orders=[0, 1, 2, 5], volumes=[64] * 7)
MOD_SUMMARY = '"plain module" - Length 4.  7 samples.'
IT_SUMMARY = '"Matthias" - IT, Length 12.  10 samples.'
S3M_SUMMARY = '"Goose in Israel" - S3M, Length 9.  24 samples.'
XM_SUMMARY = '"" - XM, Length 2.  8 instruments.'

ENTRIES = [
    {"name": "PLAIN.MOD", "module": MOD},
    {"name": "MATTHIAS.IT", "content": fixture("gd-matth.it")},
    {"name": "GOOSE.S3M", "content": fixture("gd-giirm.s3m")},
    {"name": "S3M.MOD", "content": fixture("gd-giirm.s3m")},
    {"name": "INTRO.ZIP", "archive": {"members": [("README.TXT", "read me"),
                                                  ("INTRO.XM", fixture("intro.xm"))]}},
    {"name": "TUNES.LZH", "archive": {"members": [("NOTES.TXT", "notes"),
                                                  ("MATTHIAS.IT", fixture("gd-matth.it")),
                                                  ("PLAIN.MOD", {"module": MOD})]}},
    {"name": "BROKEN.IT", "content": b"Just a text file under a module name.\r\n" * 20},
    {"name": "song.s3m", "stored": "song.s3m", "host_name": "song.s3m",
     "content": fixture("gd-giirm.s3m")},
]


class AllFormatsRunTest(BbsTestCase):

    def descriptions(self, tree):
        listing = read_file(tree.listing("MODS"))
        return [get_text(listing[i:i + DIR_SIZE], 13, 60)
                for i in range(0, len(listing), DIR_SIZE)]

    def test_every_format_described_by_its_content(self):
        tree = self.build(ENTRIES, config=ALL_ARCHIVERS)
        result = self.run_tunelore("--all-formats", "MODS.DIR", "3")
        self.assertEqual(result.code, 0, result.stderr)
        self.assertEqual(self.descriptions(tree), [
            MOD_SUMMARY, IT_SUMMARY, S3M_SUMMARY, S3M_SUMMARY, XM_SUMMARY,
            IT_SUMMARY,  # the first module of the archive in search order
            "", ""])
        self.assertIn(AREA_DOS + "BROKEN.IT is not a module.", result.lines)
        self.assertIn("Cannot process song.s3m.", result.lines)
        self.assertEqual(os.listdir(self.temp_host()), [])

    def test_without_the_option_nothing_changes(self):
        tree = self.build(ENTRIES, config=ALL_ARCHIVERS)
        result = self.run_tunelore("MODS.DIR", "3")
        self.assertEqual(result.code, 0, result.stderr)
        self.assertEqual(self.descriptions(tree), [MOD_SUMMARY, "", "", "", "", MOD_SUMMARY, "", ""])
        self.assertIn(AREA_DOS + "S3M.MOD is not a MOD module.", result.lines)
        for name in ["MATTHIAS.IT", "GOOSE.S3M", "BROKEN.IT"]:
            self.assertIn(f"Cannot process {bbsfix.pad_name(name)}.", result.lines)

    def test_mode_four_names_the_format(self):
        tree = self.build(ENTRIES[:3], config=ALL_ARCHIVERS)
        result = self.run_tunelore("--all-formats", "MODS.DIR", "4")
        self.assertEqual(result.code, 0, result.stderr)
        listing = read_file(tree.listing("MODS"))
        extended = read_file(tree.extended_path)
        lines = []
        for i in range(0, len(listing), DIR_SIZE):
            pointer = pointer_of(listing[i:i + DIR_SIZE])
            record = extended[pointer * EXT_SIZE:(pointer + 1) * EXT_SIZE]
            lines.append([get_text(record, 51 * n, 50) for n in range(4)])
        self.assertEqual(lines, [
            ['MOD name: "plain module"', "Samples : 7", "Length  : 4", "Patterns: 5"],
            ['IT  name: "Matthias"', "Samples : 10", "Length  : 12", "Patterns: 6"],
            ['S3M name: "Goose in Israel"', "Samples : 24", "Length  : 9", "Patterns: 12"]])

    def test_a_file_of_two_gibibytes_is_read_in_bounded_memory_and_time(self):
        tree = self.build([{"name": "HUGE.IT", "content": fixture("gd-matth.it")}])
        huge = self.host("FILES", "MODS", "HUGE.IT")
        os.truncate(huge, 2 << 30)  # the rest reads as zero bytes, and takes no disk
        before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        started = time.monotonic()
        result = self.run_tunelore("--all-formats", "MODS.DIR", "3")
        took = time.monotonic() - started
        peak_kb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
        self.assertEqual(result.code, 0, result.stderr)
        self.assertEqual(self.descriptions(tree), [IT_SUMMARY])
        self.assertLess(took, 10)
        # The first 4 MiB are read; the process stays far from the file's size.
        self.assertLess(max(peak_kb, before), 64 * 1024)


if __name__ == "__main__":
    unittest.main()
