"""An area of Renegade's Y2K releases (237-byte FBASES.DAT records, 148-byte listing records,
nine-line EXTENDED.DAT records) whose status byte sets fbdirdlpath: its listing lies in the
area's download path, EXTENDED.DAT stays in the data path. A run of that area, typed by name
or by its full path, --all-areas over it and the data path's area, the backup, a stopped run's
journal and dirview all find the listing there."""

import os
import subprocess
import unittest

from e2e_support import BIN_DIR, DATA_DOS, START_DOS, BbsTestCase, bbsfix, journal_entry, read_file

DIRVIEW = os.path.join(BIN_DIR, "dirview")
TUNE = dict(module=dict(title="same tune", orders=[0, 1, 2], volumes=[64] * 5))
S = '"same tune" - Length 3.  5 samples.'
DLP_DOS = "C:\\FILES\\DLP\\"


class DownloadPathListingTest(BbsTestCase):

    def make(self):
        """GENERAL (its listing in the data path, one entry), MODS (the same) and DLPMODS,
        whose listing lies in C:\\FILES\\DLP\\: EMPTY.MOD without a description, NOTED.MOD
        with one and a text of one line."""
        dlp = {"name": "Download path modules", "base": "DLPMODS", "dir": "FILES/DLP", "area_dir": DLP_DOS,
               "listing_in_area_dir": True,
               "entries": [{"name": "EMPTY.MOD", **TUNE},
                           {"name": "NOTED.MOD", "description": "An upload", "extended": ["about it"], **TUNE}]}
        self.tree = self.build([{"name": "SONG.MOD", **TUNE}], more_areas=[dlp], layout=148, lines=9)
        self.listing = self.host("FILES", "DLP", "DLPMODS.DIR")
        self.assertEqual(self.tree.listing("DLPMODS"), self.listing)
        self.assertFalse(os.path.exists(self.host("DATA", "DLPMODS.DIR")))
        return read_file(self.listing), read_file(self.tree.extended_path)

    def check_written(self, listing, extended, backup_name="DLPMODS.DIR"):
        """Mode 2 on DLPMODS: EMPTY.MOD gets the summary as its description; NOTED.MOD's text,
        record 0 of EXTENDED.DAT in the data path, gets it in its second line."""
        entries = bbsfix.read_dir(self.listing, 148)
        self.assertEqual([(e.file_name, e.description, e.extended_pointer) for e in entries],
                         [("EMPTY   .MOD", S, -1), ("NOTED   .MOD", "An upload", 0)])
        self.assertEqual(bbsfix.read_extended(self.tree.extended_path, 9),
                         [["about it", S, "", "", "", "", "", "", ""]])
        self.assertFalse(os.path.exists(self.host("DATA", "DLPMODS.DIR")))
        backup = self.host("TL", "backup")
        self.assertEqual(read_file(os.path.join(backup, backup_name)), listing)
        self.assertEqual(read_file(os.path.join(backup, "EXTENDED.DAT")), extended)

    def test_a_run_of_the_area_by_name_and_by_full_path(self):
        for word in ("DLPMODS.DIR", "DLPMODS", "dlpmods.dir", DLP_DOS + "DLPMODS.DIR"):
            with self.subTest(word=word):
                self.setUp()
                listing, extended = self.make()
                result = self.run_tunelore(word, "2")
                self.assertEqual(result.code, 0, result.output + result.stderr)
                # The listing and its copy are named as the listing was typed.
                name = "dlpmods.dir" if word == "dlpmods.dir" else "DLPMODS.DIR"
                self.check_written(listing, extended, name)
                self.assertIn(f"Copying {DLP_DOS}{name} to C:\\TL\\backup\\{name} ", result.output.replace("\n", ""))

    def test_all_areas_walks_it_beside_the_data_paths_areas(self):
        listing, extended = self.make()
        result = self.run_tunelore("--all-areas", "2")
        self.assertEqual(result.code, 0, result.output + result.stderr)
        entries = bbsfix.read_dir(self.listing, 148)
        self.assertEqual([(e.description, e.extended_pointer) for e in entries], [(S, -1), ("An upload", 0)])
        self.assertEqual(bbsfix.read_extended(self.tree.extended_path, 9)[0][:2], ["about it", S])
        self.assertEqual([e.description for e in bbsfix.read_dir(self.tree.listing("MODS"), 148)], [S])
        self.assertEqual(read_file(self.host("TL", "backup", "DLPMODS.DIR")), listing)
        self.assertNotIn("listing not found", result.output)

    def test_all_areas_backs_up_a_listing_of_the_same_name_under_a_name_of_its_own(self):
        """MODS.DIR in the data path and MODS.DIR in C:\\FILES\\DLP\\: two areas, two copies."""
        same = {"name": "Download path modules", "base": "MODS", "dir": "FILES/DLP", "area_dir": DLP_DOS,
                "listing_in_area_dir": True, "entries": [{"name": "EMPTY.MOD", **TUNE}]}
        self.build([{"name": "SONG.MOD", **TUNE}], more_areas=[same], layout=148, lines=9)
        data_listing, dlp_listing = self.host("DATA", "MODS.DIR"), self.host("FILES", "DLP", "MODS.DIR")
        before = read_file(data_listing), read_file(dlp_listing)
        self.assertNotEqual(before[0], before[1])
        result = self.run_tunelore("--all-areas", "3")
        self.assertEqual(result.code, 0, result.output + result.stderr)
        backup = self.host("TL", "backup")
        self.assertEqual(read_file(os.path.join(backup, "MODS.DIR")), before[0])
        self.assertEqual(read_file(os.path.join(backup, "MODS.D02")), before[1])
        self.assertEqual([e.description for e in bbsfix.read_dir(data_listing, 148)], [S])
        self.assertEqual([e.description for e in bbsfix.read_dir(dlp_listing, 148)], [S])

    def test_a_stopped_runs_journal_is_written_to_the_listing_in_the_download_path(self):
        listing, extended = self.make()
        record = bytearray(listing[0:148])
        record[13:74] = bytes([len("left by a stopped run")]) + b"left by a stopped run".ljust(60, b"\0")
        entry = journal_entry([(DLP_DOS + "DLPMODS.DIR", 0, bytes(record), listing[0:148])])
        with open(self.host("TL", "TUNELORE.JNL"), "wb") as f:
            f.write(entry)
        result = self.run_tunelore("DLPMODS.DIR", "3")
        self.assertEqual(result.code, 0, result.output + result.stderr)
        self.assertIn(f"record 0 of {DLP_DOS}DLPMODS.DIR that a stopped run left", result.output.replace("\n", ""))
        # Replayed before the backup; mode 3 then puts the summary in its place.
        self.assertEqual(bbsfix.read_dir(self.host("TL", "backup", "DLPMODS.DIR"), 148)[0].description,
                         "left by a stopped run")
        self.assertEqual([e.description for e in bbsfix.read_dir(self.listing, 148)], [S, S])

    def test_dirview_reads_extended_dat_of_the_data_path(self):
        self.make()
        self.run_tunelore("DLPMODS.DIR", "2")
        # From tunelore's folder, whose TUNELORE.CFG names the data path.
        shown = subprocess.run([DIRVIEW, DLP_DOS + "DLPMODS.DIR"], cwd=self.host("TL"), env=self.env,
                               capture_output=True, text=True)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        out = shown.stdout.splitlines()
        self.assertEqual(out[0], f"{DLP_DOS}DLPMODS.DIR: 2 entries; {DATA_DOS}EXTENDED.DAT: 1 record")
        at = out.index("    1  [NOTED   .MOD]  An upload")
        self.assertEqual(out[at + 1:at + 4], ["         extended: record 0", "           1 |about it", f"           2 |{S}"])


if __name__ == "__main__":
    unittest.main()
