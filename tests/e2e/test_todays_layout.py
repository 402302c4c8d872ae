"""Whole runs on a BBS of Renegade's releases of today (1.2x to 1.40): FBASES.DAT of 221-byte
records, 124-byte listing records and each area's texts in its .EXT file of Pascal strings.
The records are laid down by hand from the layout; every mode, repeated runs, the listing
byte for byte, every text as Renegade reads it back, .EXT only appended to. Mixed
generations are refused with nothing changed. And EXTENDED.DAT sizes that fit four and nine
lines: read as the pointers and texts say, or refused."""

import os
import struct
import subprocess
import unittest

from e2e_support import (ADAPTERS_DOS, BIN_DIR, DATA_DOS, START_DOS, BbsTestCase, bbsfix, journal_entry,
                         read_file)

DIRVIEW = os.path.join(BIN_DIR, "dirview")

TUNE = dict(title="same tune", orders=[0, 1, 2], volumes=[64] * 5)
S = '"same tune" - Length 3.  5 samples.'
MOD = ['MOD name: "same tune"', "Samples : 5", "Length  : 3", "Patterns: 2"]
NINETY_NINE = [f"line {n}" for n in range(1, 100)]


# ---- The records, by hand from the layout ------------------------------------------------

def pstr(text, field):
    """A Pascal string in a field of field characters: the length, then the characters."""
    raw = text.encode("latin-1")
    return bytes([len(raw)]) + raw + bytes(field - len(raw))


def fbase(name, base, dl_path, flags=0):
    """221 bytes: AreaName 0, FileName 41, DLPath 50, ULPath 91, MaxFiles 132, Password 134,
    ArcType 155, CmtType 156, ACS 157, ULACS 178, DLACS 199, FAFlags 220."""
    record = (pstr(name, 40) + pstr(base, 8) + pstr(dl_path, 40) + pstr(dl_path, 40)
              + struct.pack("<H", 2000) + pstr("", 20) + bytes([1, 1])
              + pstr("", 20) + pstr("s20", 20) + pstr("", 20) + bytes([flags]))
    assert len(record) == 221
    return record


def listing_record(name, description, pointer=-1, text_size=0, file_size=1000):
    """124 bytes: FileName 0, Description 13, FilePoints 64, Downloaded 66, FileSize 70,
    OwnerNum 74, OwnerName 76, FileDate 113, VPointer 117, VTextSize 121, FIFlags 123."""
    record = (pstr(bbsfix.pad_name(name), 12) + pstr(description, 50) + struct.pack("<H", 0)
              + struct.pack("<I", 3) + struct.pack("<I", file_size) + struct.pack("<H", 1)
              + pstr("THE SYSOP", 36) + struct.pack("<I", 1700000000)
              + struct.pack("<i", pointer) + struct.pack("<h", text_size) + bytes([0]))
    assert len(record) == 124
    return record


def text_bytes(lines):
    return b"".join(bytes([len(line)]) + line.encode("latin-1") for line in lines)


def description_of(record):
    return record[14:14 + record[13]].decode("latin-1")


def pointer_of(record):
    return struct.unpack_from("<i", record, 117)[0], struct.unpack_from("<h", record, 121)[0]


def read_back(ext, record):
    """The text as Renegade reads it: strings from VPointer - 1 until VTextSize bytes."""
    pointer, size = pointer_of(record)
    if pointer == -1:
        return None
    lines, at, end = [], pointer - 1, pointer - 1 + size
    while at < end:
        length = ext[at]
        lines.append(ext[at + 1:at + 1 + length].decode("latin-1"))
        at += 1 + length
    assert at == end
    return lines


def records_of(listing):
    return [listing[i:i + 124] for i in range(0, len(listing), 124)]


# The MODS area: (name, description, text or None, what the file is).
ENTRIES = [
    ("EMPTY.MOD", "", None, "module"),
    ("FRESH.MOD", "An upload", None, "module"),
    ("ONE.MOD", "An upload", ["line 1"], "module"),
    ("THREE.MOD", "An upload", ["line 1", "line 2", "line 3"], "module"),
    ("FULL.MOD", "An upload", NINETY_NINE, "module"),
    ("SUMMED.MOD", S, ["about"], "module"),
    ("PACK.ZIP", "A pack", None, "zip"),
    ("NOTES.TXT", "Notes", ["about"], "text"),
]
EMPTY, FRESH, ONE, THREE, FULL, SUMMED, PACK, NOTES = range(len(ENTRIES))


class TodaysBbs(BbsTestCase):
    """A BBS of today's releases under drive C:: C:\\DATA\\ and the area C:\\FILES\\MODS\\."""

    def make(self, entries=ENTRIES, in_area_dir=False, ext=True, more=()):
        self.data = self.host("DATA")
        self.area = self.host("FILES", "MODS")
        for folder in (self.data, self.area, self.host("TL")):
            os.makedirs(folder, exist_ok=True)
        flags = 4 if in_area_dir else 0
        bases = fbase("<< Not Used >>", "NEWDIR", "C:DLS\\") + fbase("Music modules", "MODS",
                                                                       "C:\\FILES\\MODS\\", flags)
        for area in more:
            bases += area
        self.write(os.path.join(self.data, "FBASES.DAT"), bases)
        self.write(os.path.join(self.host("TL"), "TUNELORE.CFG"),
                   bbsfix.config_record(pkunzip=ADAPTERS_DOS, data=DATA_DOS))
        home = self.area if in_area_dir else self.data
        self.listing_path = os.path.join(home, "MODS.DIR")
        self.ext_path = os.path.join(home, "MODS.EXT")
        records, texts = [], b""
        for name, description, lines, kind in entries:
            pointer, size = -1, 0
            if lines is not None:
                pointer, size = len(texts) + 1, len(text_bytes(lines))
                texts += text_bytes(lines)
            path = os.path.join(self.area, name)
            if kind == "module":
                self.write(path, bbsfix.mod_bytes(**TUNE))
            elif kind == "zip":
                bbsfix.make_archive(path, [("SONG.MOD", bbsfix.mod_bytes(**TUNE)), ("README.TXT", b"hi")])
            else:
                self.write(path, b"some notes")
            records.append(listing_record(name, description, pointer, size, os.path.getsize(path)))
        self.write(self.listing_path, b"".join(records))
        if ext:
            self.write(self.ext_path, texts)
        return b"".join(records), texts

    def write(self, path, data):
        with open(path, "wb") as f:
            f.write(data)

    def run_mode(self, mode, *more):
        result = self.run_tunelore(*more, "MODS.DIR", str(mode)) if not more or more[0] != "--all-areas" \
            else self.run_tunelore("--all-areas", str(mode))
        self.assertEqual(result.code, 0, result.output + result.stderr)
        return result

    def expect(self, before, old_ext, descriptions, appended):
        """The listing and .EXT after a run: descriptions {entry: text}, appended [(entry,
        lines)] in walk order; every other byte as before."""
        listing = read_file(self.listing_path)
        ext = read_file(self.ext_path)
        self.assertEqual(ext[:len(old_ext)], old_ext, ".EXT is only appended to")
        want_ext = old_ext
        want = [bytearray(r) for r in records_of(before)]
        for entry, text in descriptions.items():
            want[entry][13:64] = pstr(text, 50)
        for entry, lines in appended:
            data = text_bytes(lines)
            want[entry][117:123] = struct.pack("<ih", len(want_ext) + 1, len(data))
            want_ext += data
        self.assertEqual(ext, want_ext)
        self.assertEqual(listing, b"".join(want))
        return listing, ext


class TodaysModesTest(TodaysBbs):

    def texts(self):
        listing, ext = read_file(self.listing_path), read_file(self.ext_path)
        return [read_back(ext, r) for r in records_of(listing)]

    def logged(self, name):
        """What the last run's log says of the entry name."""
        with open(os.path.join(self.host("TL"), "TUNELORE.LOG"), encoding="utf-8") as log:
            lines = [line for line in log if f" {name} " in line]
        return lines[-1].rstrip("\n").split(f" {name} ", 1)[1]

    def test_mode_1_three_times(self):
        before, ext0 = self.make()
        self.run_mode(1)
        after1, ext1 = self.expect(before, ext0, {EMPTY: S}, [
            (FRESH, [S]), (ONE, ["line 1", S]), (THREE, ["line 1", "line 2", "line 3", S]),
            (SUMMED, ["about", S]), (PACK, [S])])
        self.assertEqual(self.texts(), [None, [S], ["line 1", S], ["line 1", "line 2", "line 3", S],
                                        NINETY_NINE, ["about", S], [S], ["about"]])
        self.assertEqual(self.logged("FULL.MOD"), "unchanged: the extended text holds 99 lines, none of them the summary")
        self.assertEqual(self.logged("THREE.MOD"), "written: extended line 4")
        self.run_mode(1)
        after2, ext2 = self.expect(after1, ext1, {}, [(EMPTY, [S])])
        self.assertEqual(self.logged("THREE.MOD"), "unchanged: extended line 4 holds the summary")
        self.run_mode(1)
        self.expect(after2, ext2, {}, [])
        # Backups: the listing and its .EXT as the last run found them.
        backup = self.host("TL", "backup")
        self.assertEqual(read_file(os.path.join(backup, "MODS.DIR")), after2)
        self.assertEqual(read_file(os.path.join(backup, "MODS.EXT")), ext2)

    def test_mode_2_twice(self):
        before, ext0 = self.make()
        self.run_mode(2)
        after1, ext1 = self.expect(before, ext0, {EMPTY: S}, [
            (FRESH, [S]), (ONE, ["line 1", S]), (THREE, ["line 1", "line 2", "line 3", S]),
            (FULL, NINETY_NINE[:98] + [S]), (PACK, [S])])
        self.run_mode(2)
        # FULL.MOD's line 99 already holds the summary: the text is not written again.
        self.expect(after1, ext1, {}, [
            (FRESH, [S, S]), (ONE, ["line 1", S, S]), (THREE, ["line 1", "line 2", "line 3", S, S]),
            (PACK, [S, S])])
        self.assertEqual(self.texts()[SUMMED], ["about"])
        self.assertEqual(self.logged("FULL.MOD"), "unchanged: extended line 99 holds the summary already")
        self.assertEqual(self.logged("FRESH.MOD"), "written: extended line 2")
        self.assertEqual(self.logged("SUMMED.MOD"), "unchanged: the description is the summary")

    def test_mode_3(self):
        before, ext0 = self.make()
        self.run_mode(3)
        self.expect(before, ext0, {e: S for e in (EMPTY, FRESH, ONE, THREE, FULL, SUMMED, PACK)}, [])

    def test_mode_4_twice(self):
        before, ext0 = self.make()
        self.run_mode(4)
        after, ext1 = self.expect(before, ext0, {}, [(e, MOD) for e in (EMPTY, FRESH, ONE, THREE, FULL, SUMMED, PACK)])
        self.run_mode(4)
        self.expect(after, ext1, {}, [])

    def test_listing_and_texts_in_the_area_folder_and_a_missing_ext_made(self):
        entries = [("FRESH.MOD", "An upload", None, "module")]
        before, _ = self.make(entries, in_area_dir=True, ext=False)
        self.run_mode(2)
        self.assertFalse(os.path.exists(os.path.join(self.data, "MODS.DIR")))
        self.expect(before, b"", {}, [(0, [S])])
        backup = self.host("TL", "backup")
        self.assertEqual(read_file(os.path.join(backup, "MODS.DIR")), before)
        self.assertEqual(read_file(os.path.join(backup, "MODS.EXT")), b"")

    def test_all_areas_over_two_areas(self):
        tunes = self.host("FILES", "TUNES")
        os.makedirs(tunes)
        self.write(os.path.join(tunes, "OTHER.MOD"), bbsfix.mod_bytes(**TUNE))
        before, ext0 = self.make([("FRESH.MOD", "An upload", None, "module")],
                                 more=[fbase("More tunes", "TUNES", "C:\\FILES\\TUNES\\", 4)])
        tunes_listing = listing_record("OTHER.MOD", "Another", 1, 4)
        self.write(os.path.join(tunes, "TUNES.DIR"), tunes_listing)
        self.write(os.path.join(tunes, "TUNES.EXT"), text_bytes(["one"]))
        result = self.run_mode(2, "--all-areas")
        self.assertIn("summary: 3 areas (2 walked, 1 skipped)", result.summary)
        self.expect(before, ext0, {}, [(0, [S])])
        ext = read_file(os.path.join(tunes, "TUNES.EXT"))
        self.assertEqual(ext, text_bytes(["one"]) + text_bytes(["one", S]))
        want = bytearray(tunes_listing)
        want[117:123] = struct.pack("<ih", 5, len(text_bytes(["one", S])))
        self.assertEqual(read_file(os.path.join(tunes, "TUNES.DIR")), bytes(want))

    def test_dirview_shows_the_texts_and_the_layout(self):
        self.make()
        self.run_mode(2)
        shown = subprocess.run([DIRVIEW, self.listing_path], env=self.env, capture_output=True, text=True)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        out = shown.stdout.splitlines()
        self.assertEqual(out[1], "Layout: 124-byte listing records; texts in the area's .EXT file,"
                                 " as 221-byte FBASES.DAT records have them")
        at = out.index("    2  [ONE     .MOD]  An upload")
        self.assertEqual(out[at + 1:at + 4], [f"         extended: {len(text_bytes(['line 1', S]))} bytes"
                                              f" at byte {pointer_of(records_of(read_file(self.listing_path))[ONE])[0]}",
                                              "            1 |line 1", f"            2 |{S}"])


    def test_dirview_reads_a_listing_with_its_ext_given_and_shows_an_empty_line_blank(self):
        """A backup's listing and .EXT given together, without FBASES.DAT beside them; a text
        holding an empty string, which Renegade shows as a blank line."""
        self.make()
        saved = self.host("SAVED")
        os.makedirs(saved)
        text = text_bytes(["one", "", "three"])
        listing = listing_record("EMPTYLN.MOD", "Has a gap", 1, len(text)) + listing_record("NONE.MOD", "No text")
        self.write(os.path.join(saved, "MUSIC.DIR"), listing)
        self.write(os.path.join(saved, "MUSIC.EXT"), text)
        for ext in ("MUSIC.EXT", "music.ext"):
            with self.subTest(ext=ext):
                given = os.path.join(saved, ext) if ext == "MUSIC.EXT" else "C:\\SAVED\\" + ext
                shown = subprocess.run([DIRVIEW, os.path.join(saved, "MUSIC.DIR"), given], env=self.env,
                                       cwd=saved, capture_output=True, text=True)
                self.assertEqual(shown.returncode, 0, shown.stderr)
                out = shown.stdout.splitlines()
                self.assertTrue(out[0].endswith(": 2 entries; " + given + ": 11 bytes"), out[0])
                self.assertEqual(out[1], "Layout: 124-byte listing records; texts in the area's .EXT file,"
                                         " as 221-byte FBASES.DAT records have them")
                self.assertEqual(out[3:9], ["    0  [EMPTYLN .MOD]  Has a gap",
                                            "         extended: 11 bytes at byte 1",
                                            "            1 |one",
                                            "            2 |",
                                            "            3 |three",
                                            "    1  [NONE    .MOD]  No text"])
        # Only the listing: its .EXT beside it is found by its name.
        shown = subprocess.run([DIRVIEW, os.path.join(saved, "MUSIC.DIR")], env=self.env, capture_output=True,
                               text=True)
        self.assertEqual(shown.returncode, 0, shown.stderr)
        self.assertIn("            2 |", shown.stdout.splitlines())


    def test_a_listing_of_127_byte_records_is_refused_before_anything_is_written(self):
        """The builds between Y2K and 1.19 wrote 127-byte records: named, with what to do, and
        nothing written; dirview says the same."""
        self.make()
        records = b""
        for name, pointer in (("SONG    .MOD", -1), ("TUNE    .MOD", 1)):
            record = (pstr(name, 12) + pstr("a tune", 50) + struct.pack("<hIBIh", 0, 3, 100, 3, 1)
                      + pstr("THE SYSOP", 36) + struct.pack("<IHih", 1000000000, 5000, pointer, 4) + bytes([0]))
            self.assertEqual(len(record), 127)
            records += record
        self.write(self.listing_path, records)
        ext = read_file(self.ext_path)
        result = self.run_tunelore("MODS.DIR", "1")
        self.assertEqual(result.code, 1, result.output)
        shown = result.output.replace("\n", " ")
        self.assertIn("Nothing has been changed.", shown)
        self.assertIn("a listing of 127-byte records, from a Renegade build between Y2K and 1.19", shown)
        self.assertIn("Renegade's own update utility (RGUPDT3) converts it", shown)
        self.assertEqual(read_file(self.listing_path), records)
        self.assertEqual(read_file(self.ext_path), ext)
        self.assertFalse(os.path.exists(self.host("TL", "backup", "MODS.DIR")))
        view = subprocess.run([DIRVIEW, self.listing_path], env=self.env, capture_output=True, text=True)
        self.assertEqual(view.returncode, 1, view.stdout)
        self.assertIn("is not a listing: a listing of 127-byte records, from a Renegade build between Y2K and 1.19",
                      view.stderr)


class TodaysJournalTest(TodaysBbs):
    """What a stopped run left in TUNELORE.JNL against an area's .EXT file and its listing."""

    def stopped_unit(self, before, ext0, lines):
        """The unit a stopped run made for FRESH: its text appended to MODS.EXT, then its
        listing record pointing at it."""
        data = text_bytes(lines)
        record = bytearray(records_of(before)[FRESH])
        record[117:123] = struct.pack("<ih", len(ext0) + 1, len(data))
        self.journal = self.host("TL", "TUNELORE.JNL")
        entry = journal_entry([(DATA_DOS + "MODS.EXT", len(ext0), data, b""),
                               (DATA_DOS + "MODS.DIR", FRESH * 124, bytes(record), records_of(before)[FRESH])])
        self.write(self.journal, entry)
        return data, bytes(record)

    def test_a_text_and_its_record_are_replayed_together(self):
        for cut in ("before the text", "in the text's middle"):
            with self.subTest(cut):
                before, ext0 = self.make()
                data, record = self.stopped_unit(before, ext0, ["left by a stopped run"])
                if cut != "before the text":
                    self.write(self.ext_path, ext0 + data[:7])
                result = self.run_mode(0)
                shown = result.output.replace("\n", "")
                self.assertIn(f"Journal: wrote 1 text of {DATA_DOS}MODS.EXT that a stopped run left unwritten.", shown)
                self.assertIn(f"Journal: wrote 1 record of {DATA_DOS}MODS.DIR that a stopped run left unwritten.",
                              shown)
                self.assertEqual(read_file(self.ext_path), ext0 + data)
                want = records_of(before)
                want[FRESH] = record
                self.assertEqual(read_file(self.listing_path), b"".join(want))
                self.assertEqual(read_back(read_file(self.ext_path), record), ["left by a stopped run"])
                self.assertFalse(os.path.exists(self.journal))

    def test_entries_that_are_no_write_of_the_run_are_moved_aside(self):
        ext = DATA_DOS + "MODS.EXT"
        listing = DATA_DOS + "MODS.DIR"
        cases = [
            ("a text behind the end of .EXT", lambda size: [(ext, size + 1, b"\x02hi", b"")],
             lambda size: f"an entry writes {ext} at byte {size + 1}, behind its end"),
            ("a record of the early listings", lambda size: [(listing, 0, bytes(146))],
             lambda size: f"an entry writes 146 bytes at byte 0 of {listing}, which is no record of 124 bytes"),
        ]
        for what, writes, why in cases:
            with self.subTest(what):
                before, ext0 = self.make()
                journal = self.host("TL", "TUNELORE.JNL")
                self.write(journal, journal_entry(writes(len(ext0))))
                result = self.run_mode(0)
                self.assertIn(f"Journal: {START_DOS}\\TUNELORE.JNL was not replayed: {why(len(ext0))}; moved aside "
                              f"to {START_DOS}\\TUNELORE.JNL.bad.", result.output.replace("\n", ""))
                self.assertEqual(read_file(self.ext_path), ext0)
                self.assertEqual(read_file(self.listing_path), before)
                os.remove(journal + ".bad")


class MixedGenerationsTest(TodaysBbs):
    """A BBS half upgraded: nothing is backed up or written, and the stop says what was seen."""

    def test_a_text_outside_the_ext_file_stops_before_the_backup(self):
        for name, pointer, size in (("past the end", 40, 10), ("running over the end", 1, 400),
                                    ("negative size", 1, -2)):
            with self.subTest(name):
                self.setUp()
                before, ext0 = self.make([("ONE.MOD", "An upload", ["line 1"], "module")])
                spoilt = bytearray(before)
                spoilt[117:123] = struct.pack("<ih", pointer, size)
                self.write(self.listing_path, bytes(spoilt))
                result = self.run_tunelore("MODS.DIR", "2")
                self.assertEqual(result.code, 1, result.output + result.stderr)
                self.assertIn("is not clear:", " ".join(result.lines))
                self.assertEqual(read_file(self.listing_path), bytes(spoilt))
                self.assertEqual(read_file(self.ext_path), ext0)
                self.assertEqual(os.listdir(self.host("TL", "backup")), [])

    def test_a_missing_fbases_dat_is_named_and_no_extended_dat(self):
        # These releases keep no EXTENDED.DAT: the file that is missing is the one named.
        self.make()
        os.remove(os.path.join(self.data, "FBASES.DAT"))
        result = self.run_tunelore("MODS.DIR", "2")
        self.assertEqual(result.code, 1, result.output + result.stderr)
        self.assertEqual(result.lines, ["Error! C:\\DATA\\FBASES.DAT not found!"])
        self.assertNotIn("EXTENDED.DAT", result.output + result.stderr)

    def test_an_areas_missing_listing_is_named_once(self):
        # NEWDIR's area is there and its listing is not: the word without extension takes
        # ".DIR" as the area says, and the message names the file once.
        self.make()
        result = self.run_tunelore("NEWDIR", "2")
        self.assertEqual(result.code, 1, result.output + result.stderr)
        self.assertEqual(result.lines[-1], "Error!  C:\\DATA\\NEWDIR.DIR not found.")
        self.assertNotIn("either", result.output)

    def test_a_setting_that_is_not_a_line_count_stops_the_run_here_too(self):
        # The setting does not concern these files, but a wrong one is a mistake all the same.
        before, ext0 = self.make([("ONE.MOD", "An upload", ["line 1"], "module")])
        self.env["TUNELORE_EXTENDED_LINES"] = "7"
        result = self.run_tunelore("MODS.DIR", "2")
        self.assertEqual(result.code, 1, result.output + result.stderr)
        self.assertEqual(result.lines, ['Error!  TUNELORE_EXTENDED_LINES is "7", where it may be 4 or 9.'])
        self.assertEqual(read_file(self.listing_path), before)
        self.assertEqual(read_file(self.ext_path), ext0)
        self.assertFalse(os.path.exists(self.host("TL", "backup")))

    def test_mixed_files_are_refused(self):
        def early_listing():
            self.write(self.listing_path, bbsfix.dir_record(bbsfix.pad_name("FRESH.MOD"), "An upload"))

        def early_fbases():
            self.write(os.path.join(self.data, "FBASES.DAT"),
                       bbsfix.file_base_record("Music modules", "MODS", "C:\\FILES\\MODS\\"))
            self.write(os.path.join(self.data, "EXTENDED.DAT"), b"")

        def fbases_of_300():
            self.write(os.path.join(self.data, "FBASES.DAT"), bytes(300))

        cases = [
            ("221 beside 146", early_listing, "FBASES.DAT holds 221-byte records, as the releases of today"
             " (1.2x and later) write them, but the listing holds 146-byte records, as the early and Y2K"
             " releases write them."),
            ("237 beside 124", early_fbases, "FBASES.DAT holds 237-byte records, as the early and Y2K releases"
             " write them, but the listing holds 124-byte records, as the releases of today (1.2x and"
             " later) write them."),
            ("FBASES.DAT of 300 bytes", fbases_of_300, "FBASES.DAT holds 300 bytes, whole records neither of"
             " 237 bytes (the early and Y2K releases) nor of 221 (the releases of today (1.2x and later))."),
        ]
        for name, spoil, seen in cases:
            with self.subTest(name):
                self.setUp()
                self.make([("FRESH.MOD", "An upload", None, "module")])
                spoil()
                before = {n: read_file(os.path.join(self.data, n)) for n in os.listdir(self.data)}
                result = self.run_tunelore("MODS.DIR", "2")
                self.assertEqual(result.code, 1, result.output + result.stderr)
                shown = " ".join(result.lines)
                self.assertIn("is not clear:", shown)
                self.assertIn(seen, shown)
                # The setting is EXTENDED.DAT's alone: where FBASES.DAT is of today's releases, or
                # tells no release, the hint names the files.
                if name == "237 beside 124":
                    self.assertIn("Nothing has been changed. TUNELORE_EXTENDED_LINES=4 or 9 sets the"
                                  " EXTENDED.DAT layout.", shown)
                else:
                    self.assertIn("Nothing has been changed. No setting decides this: check that FBASES.DAT, the"
                                  " listing and its .EXT file are whole and of one BBS.", shown)
                    self.assertNotIn("TUNELORE_EXTENDED_LINES", shown)
                self.assertEqual({n: read_file(os.path.join(self.data, n)) for n in os.listdir(self.data)}, before)
                self.assertEqual(os.listdir(self.host("TL", "backup")), [])


class AmbiguousExtendedTest(BbsTestCase):
    """EXTENDED.DAT sizes that are whole records of four lines and of nine: the listings'
    pointers and texts decide, or the run is refused; never written under the other reading."""

    def listing_of(self, pointers, description="An upload"):
        records = []
        for n, pointer in enumerate(pointers):
            name = f"SONG{n}.MOD"
            with open(self.host("FILES", "MODS", name), "wb") as f:
                f.write(bbsfix.mod_bytes(**TUNE))
            records.append(bbsfix.dir_record(bbsfix.pad_name(name), description, pointer))
        with open(self.tree.listing("MODS"), "wb") as f:
            f.write(b"".join(records))

    def extended_of(self, records, lines):
        with open(self.tree.extended_path, "wb") as f:
            f.write(b"".join(bbsfix.extended_record(r, lines) for r in records))

    def lines_at(self, index, lines):
        size = 51 * lines
        data = read_file(self.tree.extended_path)[index * size:(index + 1) * size]
        return [data[51 * n + 1:51 * n + 1 + data[51 * n]].decode("latin-1") for n in range(lines)]

    def setUp(self):
        super().setUp()
        self.tree = self.build([])

    def test_nine_line_records_told_by_their_texts(self):
        self.extended_of([["a", "b"]] * 4, 9)  # 1836 bytes
        self.listing_of([0, 1, 2, 3])
        result = self.run_tunelore("MODS.DIR", "2")
        self.assertEqual(result.code, 0, result.output)
        self.assertEqual(len(read_file(self.tree.extended_path)), 1836)
        for index in range(4):
            self.assertEqual(self.lines_at(index, 9), ["a", "b", S] + [""] * 6)
        shown = subprocess.run([DIRVIEW, self.tree.listing("MODS")], env=self.env, capture_output=True, text=True)
        self.assertEqual(shown.stdout.splitlines()[1],
                         "Layout: 146-byte listing records; nine-line EXTENDED.DAT records (459 bytes), told by"
                         " the texts: EXTENDED.DAT record 1 read as four lines, which listing record 1 of MODS.DIR"
                         " points at, is not as Renegade writes one: line 1 is empty")

    def test_two_records_and_one_more_stay_nine_lines(self):
        self.extended_of([["a", "b"]] * 2, 9)  # 918 bytes: nine lines by the size
        self.listing_of([0, 1, -1])
        self.assertEqual(self.run_tunelore("MODS.DIR", "2").code, 0)
        self.assertEqual(len(read_file(self.tree.extended_path)), 1836)  # record 3 behind the gap
        result = self.run_tunelore("MODS.DIR", "2")
        self.assertEqual(result.code, 0, result.output)
        self.assertEqual(len(read_file(self.tree.extended_path)), 1836)
        self.assertEqual(self.lines_at(0, 9), ["a", "b", S, S] + [""] * 5)
        self.assertEqual(self.lines_at(1, 9), ["a", "b", S, S] + [""] * 5)
        self.assertEqual(self.lines_at(3, 9), [S, S] + [""] * 7)

    def test_four_line_records_where_the_pointers_or_texts_say_so(self):
        for pointers in ([5, 6, 7, 8], [0, 1, 2, 3]):
            with self.subTest(pointers=pointers):
                self.setUp()
                self.extended_of([["a", "b"]] * 9, 4)  # 1836 bytes
                self.listing_of(pointers)
                result = self.run_tunelore("MODS.DIR", "2")
                self.assertEqual(result.code, 0, result.output)
                for index in range(9):
                    want = ["a", "b", S, ""] if index in pointers else ["a", "b", "", ""]
                    self.assertEqual(self.lines_at(index, 4), want)

    def test_refused_where_nothing_tells(self):
        self.extended_of([["a", "b", "c", "d"]] * 9, 4)  # full records read alike both ways
        self.listing_of([0, 1, 2, 3])
        before = self.tree.snapshot()
        result = self.run_tunelore("MODS.DIR", "2")
        self.assertEqual(result.code, 1, result.output)
        shown = " ".join(result.lines)
        self.assertIn("EXTENDED.DAT holds 1836 bytes, whole records of both 204 bytes (four lines) and 459"
                      " (nine lines), and each of the 4 pointers of the listings reads as either, its text too.",
                      shown)
        self.assertIn("TUNELORE_EXTENDED_LINES=4 or 9 sets the EXTENDED.DAT layout.", shown)
        self.assertEqual(self.tree.snapshot(), before)
        self.assertEqual(os.listdir(self.host("TL", "backup")), [])
        self.env["TUNELORE_EXTENDED_LINES"] = "9"
        self.assertEqual(self.run_tunelore("MODS.DIR", "2").code, 0)


if __name__ == "__main__":
    unittest.main()
