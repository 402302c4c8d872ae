"""Whole runs of tunelore on fixture BBS trees with real archives: both files byte for byte,
the backup copies, the scratch directory and the lines shown, in every process mode."""

import os
import pwd
import stat
import unittest

from e2e_support import (ALL_ARCHIVERS, AREA_DOS, BACKUP_DOS, DATA_DOS, BbsTestCase,
                         PlainScreen, backup_lines, bbsfix, cannot_process, extended_file,
                         farewell, listing_with, read_file, status_line)


def module(title, orders=(0, 1), samples=4, **more):
    return {"module": dict(title=title, orders=list(orders), volumes=[64] * samples, **more)}


# The summary lines of the modules below, worked out from what each header holds: the title
# without its blanks and NULs at either end, the song length (the number of orders) and the
# samples in use (one per volume given).
PLAIN = '"plain module" - Length 4.  7 samples.'
OTHER = '"other text" - Length 2.  4 samples.'
OLDEXT = '"old extended" - Length 2.  12 samples.'
FULL = '"full up" - Length 3.  3 samples.'
SAME_SUMMARY = '"same again" - Length 2.  2 samples.'
FIFTEEN = '"fifteen samples" - Length 2.  3 samples.'
IN_ZIP = '"in a zip" - Length 2.  4 samples.'
IN_ARJ = '"in an arj" - Length 2.  4 samples.'
IN_LZH = '"in an lzh" - Length 2.  9 samples.'
FIRST = '"first unpacked" - Length 2.  4 samples.'
LOWER = '"lower case member" - Length 2.  4 samples.'
NESTED = '"from a folder" - Length 2.  4 samples.'
BLANKS = '"blanks in the name" - Length 2.  4 samples.'
SPACED = '"spaced  title" - Length 2.  31 samples.'

# The descriptions the entries are uploaded with.
UPLOADED = "Uploaded by a user"
HAS_LINES = "Has lines"
FOUR_LINES = "Four full lines"
PACKED = "A module packed with other files"
OLD_LHARC = "Old lharc pack"
NO_MODULE = "No module inside"
X60 = "x" * 60

SAME = dict(title="same again", orders=[0, 3], volumes=[64] * 2)
XM_BYTES = b"Extended Module: not a tracker module" + bytes(1100)

# One listing that meets every road through the walk.
MIXED = [
    {"name": "PLAIN.MOD", **module("plain module", (0, 1, 2, 5), 7)},
    {"name": "OTHER.MOD", "description": UPLOADED, **module("other text")},
    {"name": "OLDEXT.MOD", "description": HAS_LINES, "extended": ["a kept line"],
     **module("old extended", (0, 9), 12)},
    {"name": "FULL.MOD", "description": FOUR_LINES,
     "extended": ["one", "two", "three", "four"], **module("full up", (0, 1, 2), 3)},
    {"name": "SAME.MOD", "description": SAME_SUMMARY, "module": SAME},
    {"name": "OLDTUNE.MOD", **module("fifteen samples", (0, 4), 3, signature=None)},
    {"name": "PACK.ZIP", "description": PACKED,
     "archive": {"members": [("README.TXT", "Read me\r\n"), ("SONG.MOD", module("in a zip")),
                             ("FILE_ID.DIZ", "A pack\r\n")]}},
    {"name": "SPACE.ARJ",
     "archive": {"members": [("SPACE.MOD", module("in an arj", orders=(0, 6)))]}},
    {"name": "RETRO.LZH", "description": OLD_LHARC,
     "archive": {"members": [("NOTES.TXT", "hi"), ("RETRO.MOD", module("in an lzh", samples=9))]}},
    # Stored in archive order ZED before ALPHA; the directory search returns ZED first. ZED
    # is big: unpacking it takes longer than the file system's clock tick, so the two get
    # birth times of their own.
    {"name": "TWO.ZIP", "archive": {"members": [("ZED.MOD", module("first unpacked", noise=1 << 20)),
                                                ("ALPHA.MOD", module("second unpacked"))]}},
    {"name": "LOWER.ZIP", "archive": {"members": [("lower.mod", module("lower case member"))]}},
    {"name": "NESTED.ARJ", "archive": {"members": [("DEEP/NEST.MOD", module("from a folder"))]}},
    {"name": "PICS.ARJ", "description": NO_MODULE,
     "archive": {"members": [("TITLE.GIF", "GIF89a"), ("SONG.XMM", "not an ending we take")]}},
    {"name": "NOMOD.LZH", "archive": {"members": [("ONLY.TXT", "text")]}},
    {"name": "TUNES.RAR", "content": "Rar!\x1a\x07\x00"},
    {"name": "song.mod", "stored": "song.mod", "host_name": "song.mod", **module("lower ending")},
    {"name": "AB", "content": "short name"},
    {"name": "XM.MOD", "description": "", "content": XM_BYTES},
    {"name": "BLANKS.MOD", "stored": "BL ANKS .MOD", "host_name": "BLANKS.MOD",
     **module("blanks in the name")},
    {"name": "LAST.MOD", "description": X60, **module("  spaced  title  ", (0, 2), 31)},
]

EXTENDED_BEFORE = [["An old description", "of a deleted file"], None]
HIDDEN = ".keep"

# Entries whose last three characters name no archiver we run, or no module at all.
NEVER_PROCESSED = {"TUNES   .RAR", "song.mod", "AB"}

# What each process mode leaves in the listing: (description, ExtendedPointer) per entry. A new
# EXTENDED.DAT record's index is the record count plus one, so each new one follows a gap.
UNTOUCHED = ("", -1)
BY_MODE = [
    # entry         mode 1              mode 2              mode 3              mode 4
    ("PLAIN.MOD",   (PLAIN, -1),        (PLAIN, -1),        (PLAIN, -1),        ("", 5)),
    ("OTHER.MOD",   (UPLOADED, 5),      (UPLOADED, 5),      (OTHER, -1),        (UPLOADED, 7)),
    ("OLDEXT.MOD",  (HAS_LINES, 2),     (HAS_LINES, 2),     (OLDEXT, 2),        (HAS_LINES, 2)),
    ("FULL.MOD",    (FOUR_LINES, 3),    (FOUR_LINES, 3),    (FULL, 3),          (FOUR_LINES, 3)),
    ("SAME.MOD",    (SAME_SUMMARY, 7),  (SAME_SUMMARY, -1), (SAME_SUMMARY, -1), (SAME_SUMMARY, 9)),
    ("OLDTUNE.MOD", (FIFTEEN, -1),      (FIFTEEN, -1),      (FIFTEEN, -1),      ("", 11)),
    ("PACK.ZIP",    (PACKED, 9),        (PACKED, 7),        (IN_ZIP, -1),       (PACKED, 13)),
    ("SPACE.ARJ",   (IN_ARJ, -1),       (IN_ARJ, -1),       (IN_ARJ, -1),       ("", 15)),
    ("RETRO.LZH",   (OLD_LHARC, 11),    (OLD_LHARC, 9),     (IN_LZH, -1),       (OLD_LHARC, 17)),
    ("TWO.ZIP",     (FIRST, -1),        (FIRST, -1),        (FIRST, -1),        ("", 19)),
    ("LOWER.ZIP",   (LOWER, -1),        (LOWER, -1),        (LOWER, -1),        ("", 21)),
    ("NESTED.ARJ",  (NESTED, -1),       (NESTED, -1),       (NESTED, -1),       ("", 23)),
    ("PICS.ARJ",    (NO_MODULE, -1),    (NO_MODULE, -1),    (NO_MODULE, -1),    (NO_MODULE, -1)),
    ("NOMOD.LZH",   UNTOUCHED,          UNTOUCHED,          UNTOUCHED,          UNTOUCHED),
    ("TUNES.RAR",   UNTOUCHED,          UNTOUCHED,          UNTOUCHED,          UNTOUCHED),
    ("song.mod",    UNTOUCHED,          UNTOUCHED,          UNTOUCHED,          UNTOUCHED),
    ("AB",          UNTOUCHED,          UNTOUCHED,          UNTOUCHED,          UNTOUCHED),
    ("XM.MOD",      UNTOUCHED,          UNTOUCHED,          UNTOUCHED,          UNTOUCHED),
    ("BLANKS.MOD",  (BLANKS, -1),       (BLANKS, -1),       (BLANKS, -1),       ("", 25)),
    # Mode 3's shorter text leaves the last 20 of the 60 x behind it.
    ("LAST.MOD",    (X60, 13),          (X60, 11),          ((SPACED, "x" * 20), -1), (X60, 27)),
]

# The one EXTENDED.DAT record buffer goes from entry to entry: a new record gets the lines of
# the one read before it emptied, not erased. These are FULL.MOD's lines 2 to 4 so left.
LEFT_BY_FULL = [("", "two"), ("", "three"), ("", "four")]
LEFT_BY_FULL_2 = [("", "two"), ("", "three"), ("", FULL)]  # after mode 2 wrote its line 4

EXTENDED_BY_MODE = {
    1: EXTENDED_BEFORE + [
        ["a kept line", OLDEXT],                                    # 2 OLDEXT.MOD
        ["one", "two", "three", "four"],                            # 3 FULL.MOD: no line free
        None,
        [OTHER],                                                    # 5 OTHER.MOD
        None,
        [SAME_SUMMARY, *LEFT_BY_FULL],                              # 7 SAME.MOD
        None,
        [(IN_ZIP, "s."), *LEFT_BY_FULL],                            # 9 PACK.ZIP
        None,
        [(IN_LZH, "."), *LEFT_BY_FULL],                             # 11 RETRO.LZH
        None,
        [SPACED, *LEFT_BY_FULL]],                                   # 13 LAST.MOD
    2: EXTENDED_BEFORE + [
        ["a kept line", OLDEXT],
        ["one", "two", "three", FULL],                              # lines 1 to 3 full
        None,
        [OTHER],
        None,
        [IN_ZIP, *LEFT_BY_FULL_2],                                  # 7 PACK.ZIP
        None,
        [IN_LZH, *LEFT_BY_FULL_2],                                  # 9 RETRO.LZH
        None,
        [SPACED, *LEFT_BY_FULL_2]],                                 # 11 LAST.MOD
    3: EXTENDED_BEFORE + [["a kept line"], ["one", "two", "three", "four"]],
    4: EXTENDED_BEFORE + [
        ['MOD name: "old extended"', "Samples : 12", "Length  : 2", "Patterns: 9"],
        ['MOD name: "full up"', "Samples : 3", "Length  : 3", "Patterns: 2"],
        None,
        ['MOD name: "plain module"', "Samples : 7", "Length  : 4", "Patterns: 5"],
        None,
        [('MOD name: "other text"', 'e"'), "Samples : 4", "Length  : 2", "Patterns: 1"],
        None,
        ['MOD name: "same again"', "Samples : 2", "Length  : 2", "Patterns: 3"],
        None,
        ['MOD name: "fifteen samples"', "Samples : 3", "Length  : 2", "Patterns: 4"],
        None,
        [('MOD name: "in a zip"', 'amples"'), "Samples : 4", "Length  : 2", "Patterns: 1"],
        None,
        [('MOD name: "in an arj"', 'mples"'), "Samples : 4", "Length  : 2", "Patterns: 6"],
        None,
        [('MOD name: "in an lzh"', 'mples"'), "Samples : 9", "Length  : 2", "Patterns: 1"],
        None,
        [('MOD name: "first unpacked"', '"'), "Samples : 4", "Length  : 2", "Patterns: 1"],
        None,
        ['MOD name: "lower case member"', "Samples : 4", "Length  : 2", "Patterns: 1"],
        None,
        [('MOD name: "from a folder"', 'ber"'), "Samples : 4", "Length  : 2", "Patterns: 1"],
        None,
        ['MOD name: "blanks in the name"', "Samples : 4", "Length  : 2", "Patterns: 1"],
        None,
        [('MOD name: "spaced  title"', 'name"'), "Samples : 31", "Length  : 2", "Patterns: 2"]],
}

# Mode 2 with archivers missing from TUNELORE.CFG: their archives cannot be processed.
NO_PKUNZIP = {"pkunzip": "", "arj": "D:\\", "lharc": "D:\\"}
NO_LHARC = {"pkunzip": "D:\\", "arj": "D:\\", "lharc": ""}
CANNOT_WITHOUT = {
    "none": NEVER_PROCESSED | {"PACK    .ZIP", "SPACE   .ARJ", "RETRO   .LZH", "TWO     .ZIP",
                               "LOWER   .ZIP", "NESTED  .ARJ", "PICS    .ARJ", "NOMOD   .LZH"},
    "pkunzip": NEVER_PROCESSED | {"PACK    .ZIP", "TWO     .ZIP", "LOWER   .ZIP"},
    "lharc": NEVER_PROCESSED | {"RETRO   .LZH", "NOMOD   .LZH"},
}
WITHOUT = [
    # entry           no archiver        no PKUNZIP          no LHARC
    ("PLAIN.MOD",    (PLAIN, -1),        (PLAIN, -1),        (PLAIN, -1)),
    ("OTHER.MOD",    (UPLOADED, 5),      (UPLOADED, 5),      (UPLOADED, 5)),
    ("OLDEXT.MOD",   (HAS_LINES, 2),     (HAS_LINES, 2),     (HAS_LINES, 2)),
    ("FULL.MOD",     (FOUR_LINES, 3),    (FOUR_LINES, 3),    (FOUR_LINES, 3)),
    ("SAME.MOD",     (SAME_SUMMARY, -1), (SAME_SUMMARY, -1), (SAME_SUMMARY, -1)),
    ("OLDTUNE.MOD",  (FIFTEEN, -1),      (FIFTEEN, -1),      (FIFTEEN, -1)),
    ("PACK.ZIP",     (PACKED, -1),       (PACKED, -1),       (PACKED, 7)),
    ("SPACE.ARJ",    UNTOUCHED,          (IN_ARJ, -1),       (IN_ARJ, -1)),
    ("RETRO.LZH",    (OLD_LHARC, -1),    (OLD_LHARC, 7),     (OLD_LHARC, -1)),
    ("TWO.ZIP",      UNTOUCHED,          UNTOUCHED,          (FIRST, -1)),
    ("LOWER.ZIP",    UNTOUCHED,          UNTOUCHED,          (LOWER, -1)),
    ("NESTED.ARJ",   UNTOUCHED,          (NESTED, -1),       (NESTED, -1)),
    ("PICS.ARJ",     (NO_MODULE, -1),    (NO_MODULE, -1),    (NO_MODULE, -1)),
    ("NOMOD.LZH",    UNTOUCHED,          UNTOUCHED,          UNTOUCHED),
    ("TUNES.RAR",    UNTOUCHED,          UNTOUCHED,          UNTOUCHED),
    ("song.mod",     UNTOUCHED,          UNTOUCHED,          UNTOUCHED),
    ("AB",           UNTOUCHED,          UNTOUCHED,          UNTOUCHED),
    ("XM.MOD",       UNTOUCHED,          UNTOUCHED,          UNTOUCHED),
    ("BLANKS.MOD",   (BLANKS, -1),       (BLANKS, -1),       (BLANKS, -1)),
    ("LAST.MOD",     (X60, 7),           (X60, 9),           (X60, 9)),
]
MODE_2_FIRST_RECORDS = EXTENDED_BY_MODE[2][:7]  # up to OTHER.MOD's record 5 and its gap
EXTENDED_WITHOUT = {
    "none": MODE_2_FIRST_RECORDS + [[SPACED, *LEFT_BY_FULL_2]],
    "pkunzip": MODE_2_FIRST_RECORDS + [[IN_LZH, *LEFT_BY_FULL_2], None,
                                       [SPACED, *LEFT_BY_FULL_2]],
    "lharc": MODE_2_FIRST_RECORDS + [[IN_ZIP, *LEFT_BY_FULL_2], None,
                                     [SPACED, *LEFT_BY_FULL_2]],
}

# Mode 1 over what mode 1 left: every summary that is a description now goes into a new record,
# and the records that hold it already stay. Mode 2 then adds to every record whose entry's
# description is another text.
AGAIN = [
    # entry           mode 1 again, then mode 2
    ("PLAIN.MOD",    (PLAIN, 15)),
    ("OTHER.MOD",    (UPLOADED, 5)),
    ("OLDEXT.MOD",   (HAS_LINES, 2)),
    ("FULL.MOD",     (FOUR_LINES, 3)),
    ("SAME.MOD",     (SAME_SUMMARY, 7)),
    ("OLDTUNE.MOD",  (FIFTEEN, 17)),
    ("PACK.ZIP",     (PACKED, 9)),
    ("SPACE.ARJ",    (IN_ARJ, 19)),
    ("RETRO.LZH",    (OLD_LHARC, 11)),
    ("TWO.ZIP",      (FIRST, 21)),
    ("LOWER.ZIP",    (LOWER, 23)),
    ("NESTED.ARJ",   (NESTED, 25)),
    ("PICS.ARJ",     (NO_MODULE, -1)),
    ("NOMOD.LZH",    UNTOUCHED),
    ("TUNES.RAR",    UNTOUCHED),
    ("song.mod",     UNTOUCHED),
    ("AB",           UNTOUCHED),
    ("XM.MOD",       UNTOUCHED),
    ("BLANKS.MOD",   (BLANKS, 27)),
    ("LAST.MOD",     (X60, 13)),
]
ADDED_AGAIN = [
    None,
    [PLAIN],                                                        # 15 PLAIN.MOD
    None,
    [FIFTEEN, *LEFT_BY_FULL],                                       # 17 OLDTUNE.MOD
    None,
    [(IN_ARJ, "."), *LEFT_BY_FULL],                                 # 19 SPACE.ARJ
    None,
    [FIRST, *LEFT_BY_FULL],                                         # 21 TWO.ZIP
    None,
    [LOWER, *LEFT_BY_FULL],                                         # 23 LOWER.ZIP
    None,
    [(NESTED, "les."), *LEFT_BY_FULL],                              # 25 NESTED.ARJ
    None,
    [BLANKS, *LEFT_BY_FULL]]                                        # 27 BLANKS.MOD
EXTENDED_AGAIN = EXTENDED_BY_MODE[1] + ADDED_AGAIN
EXTENDED_THEN_MODE_2 = EXTENDED_BEFORE + [
    ["a kept line", OLDEXT, OLDEXT],                                # 2 OLDEXT.MOD
    ["one", "two", "three", FULL],                                  # 3 FULL.MOD: over line 4
    None,
    [OTHER, OTHER],                                                 # 5 OTHER.MOD
    None,
    [SAME_SUMMARY, *LEFT_BY_FULL],                                  # 7: its description is it
    None,
    [(IN_ZIP, "s."), IN_ZIP, ("", "three"), ("", "four")],          # 9 PACK.ZIP
    None,
    [(IN_LZH, "."), IN_LZH, ("", "three"), ("", "four")],           # 11 RETRO.LZH
    None,
    [SPACED, SPACED, ("", "three"), ("", "four")]] + ADDED_AGAIN    # 13 LAST.MOD


def column(table, number):
    """One case of a table: the (description, pointer) of every entry, in listing order."""
    if [row[0] for row in table] != [entry["name"] for entry in MIXED]:
        raise ValueError("the table's rows are not the entries of MIXED")
    return [row[number] for row in table]


def walk_lines(listing_name, listing_size, extended_size, cannot):
    """The lines of a whole run over MIXED: every entry's status line, the "Cannot process"
    lines for the stored names in cannot, and XM.MOD's refusal."""
    screen = backup_lines(PlainScreen(), listing_name, listing_size, extended_size)
    for entry in MIXED:
        stored = entry.get("stored", bbsfix.pad_name(entry["name"]))
        status_line(screen, stored)
        if stored in cannot:
            cannot_process(screen, stored)
        elif stored == "XM      .MOD":
            screen.writeln(AREA_DOS + "XM.MOD is not a MOD module.")
    return farewell(screen).lines


class WholeRunTest(BbsTestCase):

    def prepare(self, entries=MIXED, config=ALL_ARCHIVERS):
        tree = self.build(entries, extended=EXTENDED_BEFORE, config=config)
        os.makedirs(self.temp_host())
        with open(os.path.join(self.temp_host(), HIDDEN), "wb") as f:
            f.write(b"left alone")
        return tree

    def check_run(self, tree, mode_word, cannot, listing, extended, listing_name="MODS.DIR"):
        """A run over MIXED; listing is the table of what the run leaves in the listing and
        extended its EXTENDED.DAT records, None for a file the run leaves as it was."""
        listing_path = tree.listing("MODS")
        listing_before = read_file(listing_path)
        extended_before = read_file(tree.extended_path)
        fbases_before = read_file(tree.fbases_path)
        lines = walk_lines(listing_name, len(listing_before), len(extended_before), cannot)
        listing_after = listing_before if listing is None else listing_with(listing_before, listing)
        extended_after = extended_before if extended is None else extended_file(extended)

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
        # 0, 5 and a word that is no number write nothing; 257 is mode 1 (a byte's worth).
        for mode_word, mode in [("1", 1), ("2", 2), ("3", 3), ("4", 4), ("0", 0), ("5", 5),
                                ("257", 1), ("x", 0)]:
            with self.subTest(mode=mode_word):
                self.setUp()
                tree = self.prepare()
                writes = mode in EXTENDED_BY_MODE
                self.check_run(tree, mode_word, NEVER_PROCESSED,
                               column(BY_MODE, mode) if writes else None,
                               EXTENDED_BY_MODE[mode] if writes else None)

    def test_archives_without_their_archiver_cannot_be_processed(self):
        for number, (missing, config) in enumerate(
                [("none", {}), ("pkunzip", NO_PKUNZIP), ("lharc", NO_LHARC)], 1):
            with self.subTest(missing=missing):
                self.setUp()
                tree = self.prepare(config=config)
                self.check_run(tree, "2", CANNOT_WITHOUT[missing], column(WITHOUT, number),
                               EXTENDED_WITHOUT[missing])

    def test_two_runs_describe_on_top_of_each_other(self):
        # The second run's backup holds the state after the first.
        tree = self.prepare()
        self.check_run(tree, "1", NEVER_PROCESSED, column(BY_MODE, 1), EXTENDED_BY_MODE[1])
        self.check_run(tree, "1", NEVER_PROCESSED, column(AGAIN, 1), EXTENDED_AGAIN)
        self.check_run(tree, "2", NEVER_PROCESSED, column(AGAIN, 1), EXTENDED_THEN_MODE_2)

    def test_lower_case_listing_name_is_used_as_typed(self):
        tree = self.prepare()
        self.check_run(tree, "3", NEVER_PROCESSED, column(BY_MODE, 3), EXTENDED_BY_MODE[3],
                       listing_name="mods.dir")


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
        listing_after = listing_with(listing_before, [
            ('"described first" - Length 2.  4 samples.', -1), UNTOUCHED, UNTOUCHED])
        screen = backup_lines(PlainScreen(), "MODS.DIR", len(listing_before), 0)
        for stored in ["FIRST   .MOD", "GONE    .MOD"]:
            status_line(screen, stored)
        screen.writeln("C:\\FILES\\MODS\\GONE.MOD not found! ")

        result = self.run_tunelore("MODS.DIR", "2")

        self.assertEqual(result.code, 1, result.stderr)
        self.assertEqual(result.lines, screen.lines)
        self.assertEqual(read_file(tree.listing("MODS")), listing_after)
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
                                     '"described" - Length 2.  4 samples.')
                    continue
                self.assertEqual(read_file(tree.listing("MODS")), listing_before)


class RecordsReadBackTest(BbsTestCase):
    """The records a run leaves, read back field by field: the first module an archive
    unpacks, and mode 4's new records with the gaps before them."""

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
                summary = '"read only" - Length 2.  4 samples.'
                listing_after = listing_with(listing_before, [(summary, -1)])
                screen = backup_lines(PlainScreen(), "MODS.DIR", len(listing_before), 0)
                lines = farewell(status_line(screen, f"LOCKED  .{kind.upper()}")).lines
                result = self.run_tunelore("MODS.DIR", "2")
                self.assertEqual(result.code, 0, result.stderr)
                self.assertEqual(result.lines, lines)
                self.assertEqual(read_file(tree.listing("MODS")), listing_after)
                self.assertEqual(bbsfix.read_dir(tree.listing("MODS"))[0].description, summary)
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
        listing_after = listing_with(listing_before, [
            UNTOUCHED, ('"the real one" - Length 2.  4 samples.', -1)])
        screen = backup_lines(PlainScreen(), "MODS.DIR", len(listing_before), 0)
        for stored in ["EMPTY   .ZIP", "SONG    .MOD"]:
            status_line(screen, stored)
        lines = farewell(screen).lines

        result = self.run_tunelore("MODS.DIR", "2")

        self.assertEqual(result.code, 0, result.stderr)
        self.assertEqual(result.lines, lines)
        self.assertEqual(read_file(tree.listing("MODS")), listing_after)
        self.assertEqual(bbsfix.read_dir(tree.listing("MODS"))[0].description, "")
        self.assertEqual(os.listdir(self.temp_host()), [])


if __name__ == "__main__":
    unittest.main()
