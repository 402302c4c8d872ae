"""Whole runs on a BBS in each of Renegade's record layouts, every mode, both files checked
byte for byte against hand-made expectations; files that fit no layout stop the run before
its backup; dirview shows each layout."""

import os
import subprocess
import unittest

from e2e_support import BIN_DIR, DATA_DOS, BbsTestCase, bbsfix, put_text, read_file

DIRVIEW = os.path.join(BIN_DIR, "dirview")

TUNE = {"module": dict(title="same tune", orders=[0, 1, 2], volumes=[64] * 5)}
SUMMARY = '"same tune" - Length 3.  5 samples.'
MOD_LINES = ['MOD name: "same tune"', "Samples : 5", "Length  : 3", "Patterns: 2"]

# (name, listing record size, extended lines, zero-filled records ahead of the entries',
#  environment). Nine lines beside 146-byte records: told by the size where it can be; with
# one record fewer EXTENDED.DAT holds 1836 bytes, whole records of 204 and of 459, and only
# the setting tells.
KINDS = [
    ("early", 146, 4, 2, {}),
    ("nine lines by size", 146, 9, 2, {}),
    ("nine lines by the setting", 146, 9, 1, {"TUNELORE_EXTENDED_LINES": "9"}),
    ("y2k", 148, 9, 2, {}),
]

EMPTY, FRESH, FULL, GAP, NOTES = range(5)


def entries(lines):
    return [
        {"name": "EMPTY.MOD", **TUNE},
        {"name": "FRESH.MOD", "description": "An upload", **TUNE},
        {"name": "FULL.MOD", "description": "An upload",
         "extended": [f"line {n}" for n in range(1, lines + 1)], **TUNE},
        {"name": "GAP.MOD", "description": "An upload", "extended": ["line 1"], **TUNE},
        {"name": "NOTES.TXT", "description": "Notes", "extended": ["about"], "content": "hi"},
    ]


def make(case, layout, lines, deleted, env):
    """The test case's BBS of the five entries; its listing and EXTENDED.DAT as made."""
    case.env.update(env)
    tree = case.build(entries(lines), extended=[None] * deleted, layout=layout, lines=lines)
    return tree, read_file(tree.listing("MODS")), read_file(tree.extended_path)


class LayoutRunTest(BbsTestCase):

    def test_every_mode_in_every_layout(self):
        for name, layout, lines, deleted, env in KINDS:
            for mode in (1, 2, 3, 4):
                with self.subTest(kind=name, mode=mode):
                    self.setUp()
                    tree, listing, extended = make(self, layout, lines, deleted, env)
                    result = self.run_tunelore("MODS.DIR", str(mode))
                    self.assertEqual(result.code, 0, result.output + result.stderr)
                    want_listing, want_extended = expected(listing, extended, layout, lines,
                                                           deleted, mode)
                    self.assertEqual(read_file(tree.listing("MODS")), want_listing)
                    self.assertEqual(read_file(tree.extended_path), want_extended)
                    backup = self.host("TL", "backup")
                    self.assertEqual(read_file(os.path.join(backup, "MODS.DIR")), listing)
                    self.assertEqual(read_file(os.path.join(backup, "EXTENDED.DAT")), extended)

    def test_dirview_shows_each_layout_and_says_which(self):
        nine = "nine-line EXTENDED.DAT records (459 bytes)"
        said = {
            "early": "146-byte listing records; four-line EXTENDED.DAT records (204 bytes),"
                     " told by the file's size",
            "nine lines by size": f"146-byte listing records; {nine}, told by the file's size",
            "nine lines by the setting": f"146-byte listing records; {nine}, as"
                                         " TUNELORE_EXTENDED_LINES sets them",
            "y2k": f"148-byte listing records; {nine}, as 148-byte listing records have them",
        }
        for name, layout, lines, deleted, env in KINDS:
            with self.subTest(kind=name):
                self.setUp()
                tree, _, _ = make(self, layout, lines, deleted, env)
                self.assertEqual(self.run_tunelore("MODS.DIR", "2").code, 0)
                shown = subprocess.run([DIRVIEW, tree.listing("MODS")], env=self.env,
                                       capture_output=True, text=True)
                self.assertEqual(shown.returncode, 0, shown.stderr)
                out = shown.stdout.splitlines()
                self.assertEqual(out[1], "Layout: " + said[name])
                # FULL.MOD's record: every line, the last one replaced by mode 2.
                full = out.index("    2  [FULL    .MOD]  An upload")
                self.assertEqual(out[full + 1], f"         extended: record {deleted}")
                self.assertEqual(out[full + 2:full + 2 + lines],
                                 [f"           {n} |line {n}" for n in range(1, lines)]
                                 + [f"           {lines} |{SUMMARY}"])
                self.assertEqual(out[full + 2 + lines], "    3  [GAP     .MOD]  An upload")


def expected(listing, extended, layout, lines, deleted, mode):
    """Both files as the mode leaves them, written out case by case."""
    size = bbsfix.extended_size(lines)
    pointer_at = 131 if layout == 146 else 133
    records = [bytearray(listing[i:i + layout]) for i in range(0, len(listing), layout)]
    ext = bytearray(extended)
    count = len(ext) // size
    full, gap = deleted, deleted + 1  # the records of FULL.MOD and GAP.MOD

    def set_line(index, number, text):
        put_text(ext, index * size + 51 * (number - 1), 50, text)

    def new_record(entry, texts):
        index = len(ext) // size + 1  # one behind the count: the record at the count is a gap
        ext.extend(bytes((index + 1) * size - len(ext)))
        records[entry][pointer_at:pointer_at + 4] = index.to_bytes(4, "little")
        for number, text in enumerate(texts, 1):
            set_line(index, number, text)

    if mode in (1, 2):
        put_text(records[EMPTY], 13, 60, SUMMARY)
        new_record(FRESH, [SUMMARY])
        if mode == 2:
            set_line(full, lines, SUMMARY)  # every line full: the last one is written over
        set_line(gap, 2, SUMMARY)
    elif mode == 3:
        for entry in (EMPTY, FRESH, FULL, GAP):
            put_text(records[entry], 13, 60, SUMMARY)
    else:
        new_record(EMPTY, MOD_LINES)
        new_record(FRESH, MOD_LINES)  # from the buffer that still holds EMPTY's lines
        for index in (full, gap):
            for number, text in enumerate(MOD_LINES + [""] * (lines - 4), 1):
                set_line(index, number, text)
    assert count == deleted + 3
    return b"".join(records), bytes(ext)


class LayoutStopTest(BbsTestCase):
    """Files that fit no layout: the run stops before its backup, with what was seen and the
    setting named; nothing is written."""

    def test_mismatched_files_stop_before_any_change(self):
        def four_line_file(tree):
            with open(tree.extended_path, "wb") as f:
                f.write(bbsfix.extended_record(["a"]) * 3)

        def date_of_six(tree):
            with open(tree.listing("MODS"), "r+b") as f:
                f.seek(146 + 120)
                f.write(b"\x06")

        cases = [
            ("y2k listing, four-line EXTENDED.DAT", 148, 9, {}, four_line_file,
             "EXTENDED.DAT holds 612 bytes, whole records of 204 bytes (four lines) and not of"
             " 459 (nine lines), but 148-byte listing records go with nine lines."),
            ("setting against the size", 146, 4, {"TUNELORE_EXTENDED_LINES": "9"}, None,
             "EXTENDED.DAT holds 1020 bytes, whole records of 204 bytes (four lines) and not of"
             " 459 (nine lines), but TUNELORE_EXTENDED_LINES says 9."),
            ("setting four against nine-line records", 146, 9, {"TUNELORE_EXTENDED_LINES": "4"}, None,
             "EXTENDED.DAT holds 2295 bytes, whole records of 459 bytes (nine lines) and not of"
             " 204 (four lines), but TUNELORE_EXTENDED_LINES says 4."),
            ("a date of six characters", 146, 4, {}, date_of_six,
             "listing record 1 read as a 146-byte record does not look like one: its upload"
             " date has 6 characters, not 8."),
        ]
        for name, layout, lines, env, spoil, seen in cases:
            with self.subTest(name):
                self.setUp()
                tree, _, _ = make(self, layout, lines, 2, env)
                if spoil:
                    spoil(tree)
                before = tree.snapshot()
                result = self.run_tunelore("MODS.DIR", "2")
                self.assertEqual(result.code, 1, result.output + result.stderr)
                # The heading wraps where the line ends; what was seen is broken between words.
                self.assertIn(f"Error!  The record layout of {DATA_DOS}MODS.DIR and {DATA_DOS}"
                              "EXTENDED.DAT is not clear:", "".join(result.lines))
                shown = " ".join(result.lines)
                self.assertIn(seen, shown)
                self.assertIn("Nothing has been changed. TUNELORE_EXTENDED_LINES=4 or 9 sets the"
                              " EXTENDED.DAT layout.", shown)
                self.assertNotIn("back up", shown)
                self.assertEqual(tree.snapshot(), before)
                self.assertEqual(os.listdir(self.host("TL", "backup")), [])

    def test_a_setting_that_is_not_a_line_count_stops_every_run(self):
        # Before anything is backed up, whatever the release: early, Y2K and nine lines.
        for layout, lines in ((146, 4), (148, 9), (146, 9)):
            for value in ("nine", "7", "0"):
                with self.subTest(layout=layout, lines=lines, value=value):
                    self.setUp()
                    tree, _, _ = make(self, layout, lines, 2, {"TUNELORE_EXTENDED_LINES": value})
                    before = tree.snapshot()
                    result = self.run_tunelore("MODS.DIR", "2")
                    self.assertEqual(result.code, 1, result.output + result.stderr)
                    self.assertEqual(result.lines, [f'Error!  TUNELORE_EXTENDED_LINES is "{value}", where it may be 4 or 9.'])
                    self.assertEqual(tree.snapshot(), before)
                    self.assertFalse(os.path.exists(self.host("TL", "backup")))

    def test_pointer_outside_every_layout(self):
        tree = self.build([{"name": "SONG.MOD", "description": "x", "pointer": 5, **TUNE}],
                          extended=[["one"]] * 3)
        before = tree.snapshot()
        result = self.run_tunelore("MODS.DIR", "1")
        self.assertEqual(result.code, 1)
        self.assertIn("listing record 0 points at EXTENDED.DAT record 5, but EXTENDED.DAT (612"
                      " bytes) holds 3 records of 204 bytes (four lines).", " ".join(result.lines))
        self.assertEqual(tree.snapshot(), before)


class AllAreasLayoutTest(BbsTestCase):
    """A run over every area: the listings share EXTENDED.DAT, so they must agree on it."""

    def test_y2k_areas_in_one_run_and_listings_that_disagree(self):
        tree = self.build([{"name": "FRESH.MOD", "description": "An upload", **TUNE}],
                          extended=[None], layout=148, lines=9)
        with open(tree.listing("GENERAL"), "wb") as f:  # an area of the same BBS
            f.write(bbsfix.dir_record(bbsfix.pad_name("NOTES.TXT"), "x", layout=148))
        result = self.run_tunelore("--all-areas", "2")
        self.assertEqual(result.code, 0, result.lines)
        # FRESH.MOD's new record: one behind the count, in 459-byte records.
        self.assertEqual(bbsfix.read_dir(tree.listing("MODS"), 148)[0].extended_pointer, 2)
        self.assertEqual(len(read_file(tree.extended_path)), 3 * 459)

        self.setUp()
        tree = self.build([{"name": "FRESH.MOD", "description": "An upload", **TUNE}],
                          layout=148, lines=9)
        with open(tree.listing("GENERAL"), "wb") as f:  # left in the early layout
            f.write(bbsfix.dir_record(bbsfix.pad_name("NOTES.TXT"), "x"))
        before = tree.snapshot()
        result = self.run_tunelore("--all-areas", "2")
        self.assertEqual(result.code, 1, result.lines)
        self.assertIn(f"Error!  The listings disagree on the layout of {DATA_DOS}EXTENDED.DAT:",
                      "".join(result.lines))
        self.assertIn("GENERAL.DIR goes with four lines, the early four, since nothing tells four"
                      " lines from nine, and MODS.DIR with nine lines, as 148-byte listing records"
                      " have them.", " ".join(result.lines))
        self.assertEqual(tree.snapshot(), before)
        self.assertEqual(os.listdir(self.host("TL", "backup")), [])


if __name__ == "__main__":
    unittest.main()
