"""dirview as a sysop runs it: what it refuses (files that are no listing, files it cannot
open, and why), and EXTENDED.DAT found and read through the DOS layer, whatever the case of
the host names, read-only files included. Files are only read."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.environ.get("TUNELORE_SOURCE_DIR") or os.path.abspath(
    os.path.join(os.path.dirname(__file__), "..", ".."))
BIN_DIR = os.environ.get("TUNELORE_BIN_DIR") or os.path.join(SOURCE_DIR, "build", "bin")
DIRVIEW = os.path.join(BIN_DIR, "dirview")

sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "fixtures"))
import bbsfix  # noqa: E402

LISTING = (bbsfix.dir_record("SONG.MOD", "A tune", 1) + bbsfix.dir_record("README", "Notes")
           + bbsfix.dir_record("PACK.ZIP", "", 0))
EXTENDED = bbsfix.extended_record(["first of zero"]) + bbsfix.extended_record(["song line"])
MODULE = bbsfix.mod_bytes(title="not a listing")


class DirviewTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="tl-dirview-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.env = dict(os.environ, TUNELORE_DRIVES=f"C={self.root}")

    def put(self, name, data, mode=0o644):
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.chmod(path, mode)
        return path

    def dirview(self, *args):
        return subprocess.run([DIRVIEW, *args], cwd=self.root, env=self.env, capture_output=True,
                              text=True, timeout=30)

    def test_a_wrong_command_line_ends_with_2_and_the_usage(self):
        listing = self.put("DATA/MODS.DIR", LISTING)
        for args, first in [(["--bogus"], "dirview: unknown option --bogus"),
                            ([listing, "--bogus"], "dirview: unknown option --bogus"),
                            ([], "usage: dirview LISTING.DIR [EXTENDED.DAT]"),
                            ([listing, listing, listing], "usage: dirview LISTING.DIR [EXTENDED.DAT]"),
                            (["--help", listing], "usage: dirview LISTING.DIR [EXTENDED.DAT]")]:
            with self.subTest(args=args):
                shown = self.dirview(*args)
                self.assertEqual(shown.returncode, 2, shown.stdout)
                self.assertEqual(shown.stdout, "")
                self.assertEqual(shown.stderr.splitlines()[0], first)
                self.assertIn("usage: dirview LISTING.DIR [EXTENDED.DAT]", shown.stderr)

    def test_files_that_are_no_listing_are_refused_with_the_reason(self):
        padded = MODULE + bytes(146 * 20 - len(MODULE))  # a whole number of 146-byte records
        bad_name = bbsfix.dir_record("SONG.MOD") + bbsfix.dir_record("A*B.MOD")
        cases = [
            ("a MOD module", "SONG.MOD", MODULE,
             f"is not a listing: its {len(MODULE)} bytes are no whole number of 146- or 148-byte"
             " records"),
            # Its title "not a listing" starts where a listing's name length is: "n" is 110.
            ("a module the size of 20 records", "PADDED.DIR", padded,
             "is not a listing: record 0 read as a 146-byte record has a file name of 110"
             " characters"),
            ("text", "NOTES.DIR", b"x" * 146 * 3,
             "is not a listing: record 0 read as a 146-byte record has a file name of 120"
             " characters"),
            ("a name DOS does not allow", "BAD.DIR", bad_name,
             "is not a listing: record 1 read as a 146-byte record has no DOS file name"),
            ("a name longer than 8.3", "LONG.DIR", bbsfix.dir_record("TOOLONGNAME.M"),
             "is not a listing: record 0 read as a 146-byte record has no DOS file name"),
            ("an empty name", "EMPTY.DIR", bbsfix.dir_record(""),
             "is not a listing: record 0 read as a 146-byte record has a file name of 0"
             " characters"),
        ]
        for name, file_name, data, said in cases:
            with self.subTest(name):
                self.put(file_name, data)
                shown = self.dirview(file_name)
                self.assertEqual(shown.returncode, 1, shown.stdout)
                self.assertEqual(shown.stdout, "")
                self.assertEqual(shown.stderr, f"dirview: {file_name} {said}\n")

    def test_what_cannot_be_opened_is_named_with_the_reason(self):
        self.put("DATA/MODS.DIR", LISTING)
        os.makedirs(os.path.join(self.root, "DATA", "SUB.DIR"))
        cases = [
            (["NONE.DIR"], "dirview: NONE.DIR cannot be opened: file not found\n"),
            (["C:\\NOWHERE\\MODS.DIR"], "dirview: C:\\NOWHERE\\MODS.DIR cannot be opened: path not found\n"),
            (["DATA/SUB.DIR"], "dirview: DATA/SUB.DIR cannot be opened: it is a directory\n"),
            (["DATA/MODS.DIR", "C:\\DATA\\EXT.DAT"],
             "dirview: C:\\DATA\\EXT.DAT cannot be opened: file not found\n"),
            (["E:\\DATA\\MODS.DIR"], "dirview: E:\\DATA\\MODS.DIR cannot be opened: invalid drive\n"),
        ]
        for args, said in cases:
            with self.subTest(args=args):
                shown = self.dirview(*args)
                self.assertEqual(shown.returncode, 1, shown.stdout)
                self.assertEqual(shown.stderr, said)

    def test_extended_dat_beside_the_listing_is_found_whatever_its_case_and_only_read(self):
        # Host names in lower case, both files read-only, as a BBS copied off a CD-ROM.
        listing = self.put("bbs/data/mods.dir", LISTING, 0o444)
        extended = self.put("bbs/data/extended.dat", EXTENDED, 0o444)
        self.put("bbs/EXTENDED.DAT", bbsfix.extended_record(["the wrong folder's"]) * 2)
        for args in (["C:\\BBS\\DATA\\MODS.DIR"], ["\\bbs\\data\\MODS.DIR"], [listing],
                     ["bbs/data/mods.dir"]):
            with self.subTest(args=args):
                shown = self.dirview(*args)
                self.assertEqual(shown.returncode, 0, shown.stderr)
                lines = shown.stdout.splitlines()
                self.assertIn("3 entries", lines[0])
                self.assertIn("2 records", lines[0])
                song = lines.index("    0  [SONG.MOD]  A tune")
                self.assertEqual(lines[song + 1:song + 3], ["         extended: record 1",
                                                            "           1 |song line"])
                self.assertIn("    1  [README]  Notes", lines)
        for path, data in ((listing, LISTING), (extended, EXTENDED)):
            with open(path, "rb") as f:
                self.assertEqual(f.read(), data)

    def test_pointers_are_followed_whole_as_tunelore_follows_them(self):
        # 65537 would be record 1 if only its low 16 bits counted; tunelore reads it whole.
        path = self.put("EXTENDED.DAT", b"".join(bbsfix.extended_record([f"record {n}"])
                                                 for n in range(3)))
        with open(path, "r+b") as f:  # sparse up to the far record
            f.seek(65537 * bbsfix.EXTENDED_RECORD_SIZE)
            f.write(bbsfix.extended_record(["the far record"]))
        self.put("MODS.DIR", bbsfix.dir_record("FAR.MOD", "", 65537)
                 + bbsfix.dir_record("NEAR.MOD", "", 1))
        shown = self.dirview("MODS.DIR")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        lines = shown.stdout.splitlines()
        far = lines.index("         extended: record 65537")
        self.assertEqual(lines[far + 1], "           1 |the far record")
        near = lines.index("         extended: record 1")
        self.assertEqual(lines[near + 1], "           1 |record 1")

    def test_names_with_the_bytes_tunelore_drops_and_a_damaged_entry_late_in_the_listing(self):
        # Only the first 16 records tell a listing from another file; a damaged 17th is shown.
        records = [bbsfix.dir_record("SONG\x01.MOD")] + [bbsfix.dir_record(f"F{n}.MOD") for n in range(15)]
        records.append(bbsfix.dir_record("?*?"))
        self.put("MODS.DIR", b"".join(records))
        shown = self.dirview("MODS.DIR")
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertIn("   0  [SONG\\x01.MOD]  ", shown.stdout)
        self.assertIn("   16  [?*?]  ", shown.stdout)


if __name__ == "__main__":
    unittest.main()
