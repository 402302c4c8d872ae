"""tunelore's command line as a sysop types it: options before and after the listing word,
"--" ending them, and an unknown option refused before anything is read or created."""

import os
import unittest

from e2e_support import AREA_DOS, DIR_SIZE, BbsTestCase, SOURCE_DIR, get_text, read_file

GOOSE = read_file(os.path.join(SOURCE_DIR, "tests", "fixtures", "modules", "gd-giirm.s3m"))
MOD = dict(title="plain module", orders=[0, 1, 2, 5], volumes=[64] * 7)
MOD_SUMMARY = '"plain module" - Length 4.  7 samples.'
S3M_SUMMARY = '"Goose in Israel" - S3M, Length 9.  24 samples.'
USAGE = ["Usage: tunelore [--all-formats] LISTING MODE",
         "       tunelore --all-areas [--all-formats] MODE",
         "       tunelore --describe[=short|=long] [--all-formats] FILE...",
         "       tunelore --files-bbs [--describe=long] [--all-formats] FOLDER",
         "       tunelore --help | --version"]


class CommandLineTest(BbsTestCase):
    def setUp(self):
        super().setUp()
        self.tree = self.build([{"name": "PLAIN.MOD", "module": MOD},
                                {"name": "GOOSE.S3M", "content": GOOSE}])

    def descriptions(self):
        listing = read_file(self.tree.listing("MODS"))
        return [get_text(listing[i:i + DIR_SIZE], 13, 60) for i in range(0, len(listing), DIR_SIZE)]

    def made(self):
        return sorted(os.listdir(self.host("TL")))

    def test_options_anywhere_before_the_end_of_options(self):
        cases = [
            (["--all-formats", "MODS.DIR", "2"], [MOD_SUMMARY, S3M_SUMMARY]),
            (["MODS", "--all-formats", "2"], [MOD_SUMMARY, S3M_SUMMARY]),
            (["MODS", "2", "--all-formats"], [MOD_SUMMARY, S3M_SUMMARY]),
            (["MODS", "--", "2"], [MOD_SUMMARY, ""]),
        ]
        for words, descriptions in cases:
            with self.subTest(words=words):
                self.tree = self.build([{"name": "PLAIN.MOD", "module": MOD},
                                        {"name": "GOOSE.S3M", "content": GOOSE}])
                result = self.run_tunelore(*words)
                self.assertEqual(result.code, 0, result.output + result.stderr)
                self.assertEqual(self.descriptions(), descriptions)

    def test_a_word_after_the_end_of_options_is_the_listing(self):
        result = self.run_tunelore("--", "--all-formats", "2")
        self.assertEqual(result.code, 1)
        self.assertIn("--all-formats", result.output)
        self.assertIn("not found", result.output)

    def test_an_unknown_option_is_refused_before_anything_is_read_or_created(self):
        before = self.made()
        for words in [["--bogus", "MODS", "1"], ["MODS", "1", "--bogus"], ["MODS", "--Help", "1"]]:
            with self.subTest(words=words):
                result = self.run_tunelore(*words)
                self.assertEqual(result.code, 2)
                option = next(w for w in words if w.startswith("--"))
                self.assertEqual(result.stderr.splitlines(),
                                 [f"tunelore: unknown option {option}"] + USAGE)
                self.assertEqual(result.output, "")
                self.assertEqual(self.made(), before)
                self.assertEqual(self.descriptions(), ["", ""])


    def test_a_listing_word_with_all_areas_is_refused_before_anything_is_read_or_created(self):
        # The one word of --all-areas is the mode: MODS 2 read MODS as the mode and did nothing.
        before = self.made()
        for words, said in [(["--all-areas", "MODS", "2"], "MODS 2"), (["MODS.DIR", "--all-areas", "2"], "MODS.DIR 2"),
                            (["--all-areas", "2", "MODS"], "2 MODS")]:
            with self.subTest(words=words):
                result = self.run_tunelore(*words)
                self.assertEqual(result.code, 2)
                self.assertEqual(result.stderr.splitlines(),
                                 [f"tunelore: --all-areas walks every area and takes the mode alone, not {said}"]
                                 + USAGE)
                self.assertEqual(result.output, "")
                self.assertEqual(self.made(), before)
                self.assertEqual(self.descriptions(), ["", ""])


if __name__ == "__main__":
    unittest.main()
