"""tunelore --all-areas: every area of FBASES.DAT whose listing exists, in file order, with one
backup, one lock and one farewell, and the worst exit code of its areas."""

import os
import unittest

from e2e_support import (AREA_DOS, BACKUP_DOS, DATA_DOS, BbsTestCase, bbsfix, marks, read_file)
from test_run_log import log_lines
from test_whole_run import module

UNUSED = "<< Not Used >>"
GENERAL_SONG = '"general song" - Length 2.  4 samples.'
TUNE = '"in the music area" - Length 2.  4 samples.'


class AllAreasTest(BbsTestCase):

    def build_bbs(self, general_entries):
        """Four areas in this order: GENERAL, an unused one (whose listing exists), one whose
        listing is missing, and MODS."""
        areas = [{"name": "General files", "base": "GENERAL", "dir": "FILES/GEN",
                  "area_dir": "C:\\FILES\\GEN\\", "entries": general_entries},
                 {"name": UNUSED, "base": "NEWDIR", "dir": "FILES/NEW",
                  "area_dir": "C:\\FILES\\NEW\\",
                  "entries": [{"name": "KEEP.MOD", **module("never described")}]},
                 {"name": "Gone area", "base": "GONE", "dir": "FILES/GONE",
                  "area_dir": "C:\\FILES\\GONE\\", "entries": []}]
        tree = bbsfix.build(self.root, {
            "areas": [areas[0], areas[1], areas[2],
                      {"name": "Music modules", "base": "MODS", "dir": "FILES/MODS",
                       "area_dir": AREA_DOS,
                       "entries": [{"name": "TUNE.MOD", **module("in the music area")},
                                   {"name": "PACK.ZIP", "archive": {
                                       "members": [("PACKED.MOD", module("packed"))]}}]}],
            "extended": [["An old description"]],
            "config": {"pkunzip": "D:\\", "arj": "D:\\", "lharc": "D:\\", "data": DATA_DOS},
            "start": "TL"})
        os.remove(tree.listing("GONE"))
        return tree

    def test_every_used_area_whose_listing_exists_in_file_order(self):
        tree = self.build_bbs([{"name": "SONG.MOD", **module("general song")}])
        unused_before = read_file(tree.listing("NEWDIR"))
        sizes = {base: len(read_file(tree.listing(base))) for base in ("GENERAL", "MODS")}

        result = self.run_tunelore("--all-areas", "3")

        self.assertEqual(result.code, 0, result.lines)
        for base, name, summary in [("GENERAL", "SONG.MOD", GENERAL_SONG),
                                    ("MODS", "TUNE.MOD", TUNE),
                                    ("MODS", "PACK.ZIP", '"packed" - Length 2.  4 samples.')]:
            entry = next(e for e in bbsfix.read_dir(tree.listing(base))
                         if e.file_name.replace(" ", "") == name)
            self.assertEqual(entry.description, summary)
        self.assertEqual(read_file(tree.listing("NEWDIR")), unused_before)

        # One backup: both listings, then EXTENDED.DAT, before the first status line.
        backup = self.host("TL", "backup")
        self.assertEqual(sorted(os.listdir(backup)), ["EXTENDED.DAT", "GENERAL.DIR", "MODS.DIR"])
        copying = [line for line in result.lines if line.startswith("Copying ")]
        self.assertEqual(copying, [f"Copying {DATA_DOS}{name} to {BACKUP_DOS}\\{name} ... "
                                   for name in ("GENERAL.DIR", "MODS.DIR", "EXTENDED.DAT")])
        self.assertIn(f"Beginning {marks(sizes['GENERAL'])} Done!", result.lines)
        self.assertLess(result.lines.index("Don't you feel better now?"),
                        result.lines.index(" Now processing SONG    .MOD ...  Please wait ..."))
        # The areas in file order, and one farewell at the end.
        shown = [line for line in result.lines if line.startswith((" Now processing", "Area: "))]
        self.assertEqual(shown, [f"Area: General files ({DATA_DOS}GENERAL.DIR)",
                                 " Now processing SONG    .MOD ...  Please wait ...",
                                 f"Area: Music modules ({DATA_DOS}MODS.DIR)",
                                 " Now processing TUNE    .MOD ...  Please wait ...",
                                 " Now processing PACK    .ZIP ...  Please wait ..."])
        self.assertEqual(result.lines.count("Back to DOS ..."), 1)
        self.assertEqual(result.lines[-1], "Back to DOS ...")

        # The areas passed over are known, and logged, before the backup.
        lines = log_lines(self.host("TL", "TUNELORE.LOG"))
        self.assertEqual(lines[:-1], [
            f'{DATA_DOS}NEWDIR.DIR skipped: unused area "{UNUSED}"',
            f"{DATA_DOS}GONE.DIR skipped: listing not found (file not found)",
            f"{DATA_DOS}GENERAL.DIR 0 SONG.MOD written: description",
            f"{DATA_DOS}MODS.DIR 0 TUNE.MOD written: description",
            f"{DATA_DOS}MODS.DIR 1 PACK.ZIP written: description"])
        self.assertRegex(lines[-1], r"^summary: 4 areas \(2 walked, 2 skipped\), 3 entries \(3 written, ")
        self.assertRegex(result.summary, r"exit code 0$")

    def test_a_stop_in_one_area_ends_that_area_and_the_run_ends_with_it(self):
        tree = self.build_bbs([{"name": "GONE.MOD", "missing": True},
                               {"name": "LATER.MOD", **module("after the stop")}])
        result = self.run_tunelore("--all-areas", "3")
        self.assertEqual(result.code, 1, result.lines)
        self.assertIn("C:\\FILES\\GEN\\GONE.MOD not found! ", result.lines)
        general = bbsfix.read_dir(tree.listing("GENERAL"))
        self.assertEqual(general[1].description, "", "the rest of the area is left alone")
        tune = bbsfix.read_dir(tree.listing("MODS"))[0]
        self.assertEqual(tune.description, TUNE)
        self.assertEqual(result.lines.count("Back to DOS ..."), 1)
        self.assertRegex(result.summary, r"1 not found, 0 stopped\), [\d.]+ s, exit code 1$")

    def test_options_combine_in_either_order_and_the_mode_is_needed(self):
        for words in (["--all-areas", "--all-formats", "1"], ["--all-formats", "--all-areas", "1"]):
            with self.subTest(words=words):
                self.setUp()
                tree = self.build_bbs([{"name": "SONG.MOD", **module("general song")}])
                result = self.run_tunelore(*words)
                self.assertEqual(result.code, 0, result.lines)
                self.assertEqual(bbsfix.read_dir(tree.listing("MODS"))[0].description, TUNE)
        result = self.run_tunelore("--all-areas")
        self.assertEqual(result.code, 0)
        self.assertIn("TUNELORE.EXE <.DIR file> <Process mode>", result.lines)
        self.assertEqual(result.lines[0], "")


if __name__ == "__main__":
    unittest.main()
