"""Whole runs of tunelore on fixture BBS trees with real archives: both files byte for byte,
the backup copies, the scratch directory and the lines shown, in every process mode."""

import os
import pwd
import stat
import unittest

from e2e_support import (ALL_ARCHIVERS, BACKUP_DOS, DATA_DOS, BbsTestCase,
                         PlainScreen, backup_lines, bbsfix, expected_run, farewell, read_file,
                         status_line)


def module(title, orders=(0, 1), samples=4, **more):
    return {"module": dict(title=title, orders=list(orders), volumes=[64] * samples, **more)}


SAME = dict(title="same again", orders=[0, 3], volumes=[64] * 2)
XM_BYTES = b"Extended Module: not a tracker module" + bytes(1100)

# One listing that meets every road through the walk.
MIXED = [
    {"name": "PLAIN.MOD", **module("plain module", (0, 1, 2, 5), 7)},
    {"name": "OTHER.MOD", "description": "Uploaded by a user", **module("other text")},
    {"name": "OLDEXT.MOD", "description": "Has lines", "extended": ["a kept line"],
     **module("old extended", (0, 9), 12)},
    {"name": "FULL.MOD", "description": "Four full lines",
     "extended": ["one", "two", "three", "four"], **module("full up", (0, 1, 2), 3)},
    {"name": "SAME.MOD", "description": bbsfix.expected_summary(bbsfix.mod_bytes(**SAME)),
     "module": SAME},
    {"name": "OLDTUNE.MOD", **module("fifteen samples", (0, 4), 3, signature=None)},
    {"name": "PACK.ZIP", "description": "A module packed with other files",
     "archive": {"members": [("README.TXT", "Read me\r\n"), ("SONG.MOD", module("in a zip")),
                             ("FILE_ID.DIZ", "A pack\r\n")]}},
    {"name": "SPACE.ARJ",
     "archive": {"members": [("SPACE.MOD", module("in an arj", orders=(0, 6)))]}},
    {"name": "RETRO.LZH", "description": "Old lharc pack",
     "archive": {"members": [("NOTES.TXT", "hi"), ("RETRO.MOD", module("in an lzh", samples=9))]}},
    # Stored in archive order ZED before ALPHA; the directory search returns ZED first. ZED
    # is big: unpacking it takes longer than the file system's clock tick, so the two get
    # birth times of their own.
    {"name": "TWO.ZIP", "archive": {"members": [("ZED.MOD", module("first unpacked", noise=1 << 20)),
                                                ("ALPHA.MOD", module("second unpacked"))]}},
    {"name": "LOWER.ZIP", "archive": {"members": [("lower.mod", module("lower case member"))]}},
    {"name": "NESTED.ARJ", "archive": {"members": [("DEEP/NEST.MOD", module("from a folder"))]}},
    {"name": "PICS.ARJ", "description": "No module inside",
     "archive": {"members": [("TITLE.GIF", "GIF89a"), ("SONG.XMM", "not an ending we take")]}},
    {"name": "NOMOD.LZH", "archive": {"members": [("ONLY.TXT", "text")]}},
    {"name": "TUNES.RAR", "content": "Rar!\x1a\x07\x00"},
    {"name": "song.mod", "stored": "song.mod", "host_name": "song.mod", **module("lower ending")},
    {"name": "AB", "content": "short name"},
    {"name": "XM.MOD", "description": "", "content": XM_BYTES},
    {"name": "BLANKS.MOD", "stored": "BL ANKS .MOD", "host_name": "BLANKS.MOD",
     **module("blanks in the name")},
    {"name": "LAST.MOD", "description": "x" * 60, **module("  spaced  title  ", (0, 2), 31)},
]

EXTENDED_BEFORE = [["An old description", "of a deleted file"], None]
HIDDEN = ".keep"


class WholeRunTest(BbsTestCase):

    def prepare(self, entries=MIXED, config=ALL_ARCHIVERS):
        tree = self.build(entries, extended=EXTENDED_BEFORE, config=config)
        os.makedirs(self.temp_host())
        with open(os.path.join(self.temp_host(), HIDDEN), "wb") as f:
            f.write(b"left alone")
        return tree

    def check_run(self, tree, entries, mode_word, mode, config, listing_name="MODS.DIR"):
        listing_path = tree.listing("MODS")
        listing_before = read_file(listing_path)
        extended_before = read_file(tree.extended_path)
        fbases_before = read_file(tree.fbases_path)
        lines, listing_after, extended_after = expected_run(
            tree, entries, mode, config, listing_before, extended_before, listing_name)

        result = self.run_tunelore(listing_name, mode_word)

        self.assertEqual(result.code, 0, result.stderr)
        self.assertEqual(result.lines, lines)
        self.assertEqual(read_file(listing_path), listing_after)
        self.assertEqual(read_file(tree.extended_path), extended_after)
        self.assertEqual(read_file(tree.fbases_path), fbases_before)
        backup = self.host("TL", "backup")
        self.assertEqual(read_file(os.path.join(backup, listing_name)), listing_before)
        self.assertEqual(read_file(os.path.join(backup, "EXTENDED.DAT")), extended_before)
        self.assertEqual(sorted(os.listdir(self.temp_host())), [HIDDEN])
        self.assertEqual(read_file(os.path.join(self.temp_host(), HIDDEN)), b"left alone")
        return result

    def test_every_mode_over_a_mixed_listing(self):
        for mode_word, mode in [("1", 1), ("2", 2), ("3", 3), ("4", 4), ("0", 0), ("5", 5),
                                ("257", 1), ("x", 0)]:
            with self.subTest(mode=mode_word):
                self.setUp()
                tree = self.prepare()
                self.check_run(tree, MIXED, mode_word, mode, ALL_ARCHIVERS)

    def test_archives_without_their_archiver_cannot_be_processed(self):
        for config in [{}, {"pkunzip": "", "arj": "D:\\", "lharc": "D:\\"},
                       {"pkunzip": "D:\\", "arj": "D:\\", "lharc": ""}]:
            with self.subTest(config=config):
                self.setUp()
                tree = self.prepare(config=config)
                self.check_run(tree, MIXED, "2", 2, config)

    def test_two_runs_describe_on_top_of_each_other(self):
        # The second run's backup holds the state after the first.
        tree = self.prepare()
        self.check_run(tree, MIXED, "1", 1, ALL_ARCHIVERS)
        self.check_run(tree, MIXED, "1", 1, ALL_ARCHIVERS)
        self.check_run(tree, MIXED, "2", 2, ALL_ARCHIVERS)

    def test_lower_case_listing_name_is_used_as_typed(self):
        tree = self.prepare()
        self.check_run(tree, MIXED, "3", 3, ALL_ARCHIVERS, listing_name="mods.dir")


class BackupTest(BbsTestCase):

    def test_progress_marks_by_size(self):
        # An empty listing has nothing to walk: the backup, then the farewell.
        for size in [0, 1, 999, 1000, 1001, 2000, 2001]:
            with self.subTest(size=size):
                self.setUp()
                tree = self.build([])
                content = bytes((i * 7) & 0xFF for i in range(size))
                with open(tree.extended_path, "wb") as f:
                    f.write(content)
                result = self.run_tunelore("MODS.DIR", "2")
                self.assertEqual(result.code, 0, result.stderr)
                expected = farewell(backup_lines(PlainScreen(), "MODS.DIR", 0, size)).lines
                self.assertEqual(result.lines, expected)
                self.assertIn("Beginning  Done!", result.lines)
                backup = self.host("TL", "backup")
                self.assertEqual(read_file(os.path.join(backup, "EXTENDED.DAT")), content)
                self.assertEqual(read_file(os.path.join(backup, "MODS.DIR")), b"")
                self.assertEqual(read_file(tree.extended_path), content)

    def test_missing_files_stop_the_run(self):
        entries = [{"name": "SONG.MOD", **module("never described")}]
        for missing in ["listing", "extended", "listing read-only"]:
            with self.subTest(missing=missing):
                self.setUp()
                tree = self.build(entries)
                listing = tree.listing("MODS")
                listing_bytes = read_file(listing)
                if missing == "listing":
                    os.remove(listing)
                elif missing == "extended":
                    os.remove(tree.extended_path)
                else:
                    os.chmod(listing, stat.S_IRUSR)
                screen = PlainScreen().writeln()
                screen.writeln("First let's back up your data FOR you ...").writeln()
                if missing == "extended":
                    screen.writeln(f"Copying {DATA_DOS}MODS.DIR to {BACKUP_DOS}\\MODS.DIR ... ")
                    screen.writeln("Beginning o Done!").writeln()
                    screen.writeln(f"Error!  {DATA_DOS}EXTENDED.DAT not found.")
                else:
                    screen.writeln(f"Error!  {DATA_DOS}MODS.DIR not found.")
                if missing == "listing read-only":
                    # Plain output says why a file that is there was refused.
                    user = pwd.getpwuid(os.geteuid()).pw_name
                    screen.writeln(f"The file exists but is read-only ({listing}, owner {user}, "
                                   "mode 400): tunelore opens every file for reading and writing.")

                result = self.run_tunelore("MODS.DIR", "2")

                self.assertEqual(result.code, 1, result.stderr)
                self.assertEqual(result.lines, screen.lines)
                backup = self.host("TL", "backup")
                # A backup is made whole or not at all: the listing's copy made before the
                # stop is not left as a backup.
                self.assertEqual(os.listdir(backup), [])
                if missing == "extended":
                    self.assertEqual(read_file(listing), listing_bytes)
                self.assertEqual(os.listdir(self.temp_host()), [])

    def test_missing_module_stops_the_walk_there(self):
        entries = [{"name": "FIRST.MOD", **module("described first")},
                   {"name": "GONE.MOD", "missing": True},
                   {"name": "LATER.MOD", **module("never reached")}]
        tree = self.build(entries)
        listing_before = read_file(tree.listing("MODS"))
        _, listing_after, _ = expected_run(tree, entries[:1], 2, ALL_ARCHIVERS,
                                           listing_before[:bbsfix.DIR_RECORD_SIZE], b"")
        screen = backup_lines(PlainScreen(), "MODS.DIR", len(listing_before), 0)
        for stored in ["FIRST   .MOD", "GONE    .MOD"]:
            status_line(screen, stored)
        screen.writeln("C:\\FILES\\MODS\\GONE.MOD not found! ")

        result = self.run_tunelore("MODS.DIR", "2")

        self.assertEqual(result.code, 1, result.stderr)
        self.assertEqual(result.lines, screen.lines)
        self.assertEqual(read_file(tree.listing("MODS")),
                         listing_after + listing_before[bbsfix.DIR_RECORD_SIZE:])
        self.assertEqual(os.listdir(self.temp_host()), [])

    def test_listing_name_without_extension(self):
        # The word as typed when that file exists, else with ".DIR" added, for the listing and
        # the lookup alike; a word naming neither is reported by both names.
        for word, plain_file, outcome in [("MODS", False, "MODS.DIR"), ("mods", False, "mods.DIR"),
                                          ("MODS", True, "as typed"), ("NOPE", False, "missing")]:
            with self.subTest(word=word, plain_file=plain_file):
                self.setUp()
                tree = self.build([{"name": "SONG.MOD", **module("described")}])
                listing_before = read_file(tree.listing("MODS"))
                if plain_file:
                    with open(os.path.join(tree.data_dir, "MODS"), "wb") as f:
                        f.write(listing_before)
                result = self.run_tunelore(word, "3")
                backup = os.listdir(self.host("TL", "backup"))
                if outcome == "missing":
                    self.assertEqual(result.code, 1)
                    self.assertEqual(result.lines[-2:], [f"Error!  {DATA_DOS}{word} not found.",
                                                         f"Error!  {DATA_DOS}{word}.DIR not found either."])
                    self.assertEqual(backup, [])
                elif outcome == "as typed":
                    self.assertEqual(result.code, 1)
                    self.assertEqual(result.lines[-1],
                                     f"Error!  No file area for MODS in {DATA_DOS}FBASES.DAT.")
                    self.assertIn("MODS", backup)
                else:
                    self.assertEqual(result.code, 0, result.lines)
                    self.assertIn(f"Copying {DATA_DOS}{outcome} to {BACKUP_DOS}\\{outcome} ... ",
                                  result.lines)
                    self.assertEqual(bbsfix.read_dir(tree.listing("MODS"))[0].description,
                                     bbsfix.expected_summary(tree.modules[("MODS", "SONG.MOD")]))
                    continue
                self.assertEqual(read_file(tree.listing("MODS")), listing_before)


class HandWrittenRecordsTest(BbsTestCase):
    """The records a run leaves, written out by hand rather than by the model above, so that
    a misreading shared by the model and the program cannot pass."""

    ENTRIES = [
        # Made by the real zip in this order: the search in temp gives ZZ.MOD first.
        {"name": "TWO.ZIP", "description": "Two tunes",
         "archive": {"members": [("ZZ.MOD", module("zz packed first", (0, 1, 2), 5, noise=1 << 20)),
                                 ("AA.MOD", module("aa packed second", (0, 7), 2))]}},
        {"name": "SONG.MOD", **module("plain song", (0, 3, 1, 3), 6)},
        {"name": "NOTES.TXT", "content": "not an archive"},
    ]

    def test_mode_3_writes_the_summary_of_the_first_module_unpacked(self):
        tree = self.build(self.ENTRIES)
        result = self.run_tunelore("MODS.DIR", "3")
        self.assertEqual(result.code, 0, result.stderr)
        listing = bbsfix.read_dir(tree.listing("MODS"))
        self.assertEqual([(e.file_name, e.description, e.extended_pointer) for e in listing], [
            ("TWO     .ZIP", '"zz packed first" - Length 3.  5 samples.', -1),
            ("SONG    .MOD", '"plain song" - Length 4.  6 samples.', -1),
            ("NOTES   .TXT", "", -1)])
        self.assertIn("Cannot process NOTES   .TXT.", result.lines)
        self.assertEqual(os.listdir(self.temp_host()), [])

    def test_mode_4_writes_the_four_lines_into_new_extended_records(self):
        tree = self.build(self.ENTRIES, extended=[["kept"]])
        result = self.run_tunelore("MODS.DIR", "4")
        self.assertEqual(result.code, 0, result.stderr)
        listing = bbsfix.read_dir(tree.listing("MODS"))
        # A new record's index is the record count plus one: each leaves a zero-filled gap.
        self.assertEqual([(e.description, e.extended_pointer) for e in listing],
                         [("Two tunes", 2), ("", 4), ("", -1)])
        self.assertEqual(bbsfix.read_extended(tree.extended_path), [
            ["kept", "", "", ""],
            ["", "", "", ""],
            ['MOD name: "zz packed first"', "Samples : 5", "Length  : 3", "Patterns: 2"],
            ["", "", "", ""],
            ['MOD name: "plain song"', "Samples : 6", "Length  : 4", "Patterns: 3"]])


class ScratchDirectoryTest(BbsTestCase):

    def test_read_only_members_are_described_and_removed(self):
        for kind in ["zip", "arj"]:
            with self.subTest(kind=kind):
                self.setUp()
                name = "LOCKED." + kind.upper()
                entries = [{"name": name, "archive": {
                    "read_only": True,
                    "members": [("README.TXT", "read only"), ("SONG.MOD", module("read only"))]}}]
                tree = self.build(entries)
                listing_before = read_file(tree.listing("MODS"))
                lines, listing_after, extended_after = expected_run(
                    tree, entries, 2, ALL_ARCHIVERS, listing_before, read_file(tree.extended_path))
                result = self.run_tunelore("MODS.DIR", "2")
                self.assertEqual(result.code, 0, result.stderr)
                self.assertEqual(result.lines, lines)
                self.assertEqual(read_file(tree.listing("MODS")), listing_after)
                self.assertEqual(bbsfix.read_dir(tree.listing("MODS"))[0].description,
                                 bbsfix.expected_summary(tree.modules[("MODS", name, "SONG.MOD")]))
                self.assertEqual(os.listdir(self.temp_host()), [])

    def test_stale_module_in_temp_is_not_used(self):
        entries = [{"name": "EMPTY.ZIP", "archive": {"members": [("NOTES.TXT", "no module")]}},
                   {"name": "SONG.MOD", **module("the real one")}]
        tree = self.build(entries)
        os.makedirs(self.temp_host())
        stale = os.path.join(self.temp_host(), "STALE.MOD")
        with open(stale, "wb") as f:
            f.write(bbsfix.mod_bytes(title="left by a killed run"))
        os.chmod(stale, stat.S_IRUSR)
        listing_before = read_file(tree.listing("MODS"))
        lines, listing_after, extended_after = expected_run(
            tree, entries, 2, ALL_ARCHIVERS, listing_before, read_file(tree.extended_path))

        result = self.run_tunelore("MODS.DIR", "2")

        self.assertEqual(result.code, 0, result.stderr)
        self.assertEqual(result.lines, lines)
        self.assertEqual(read_file(tree.listing("MODS")), listing_after)
        self.assertEqual(bbsfix.read_dir(tree.listing("MODS"))[0].description, "")
        self.assertEqual(os.listdir(self.temp_host()), [])


if __name__ == "__main__":
    unittest.main()
