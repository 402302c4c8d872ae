"""Links, second names, FIFOs, folders and case variants where the run's own files go: the
run writes, empties and deletes only files of its own (an ordinary file with one name,
reached without following a link) and leaves everything else as it was, naming it."""

import datetime
import hashlib
import os
import unittest

import shutil
import struct

from e2e_support import (BACKUP_DOS, BIN_DIR, DATA_DOS, START_DOS, TEMP_DOS, BbsTestCase, bbsfix, journal_entry,
                         read_file)


def module_entries(count):
    return [{"name": f"TUNE{i:04}.MOD", "description": f"Upload {i}",
             "module": {"title": f"tune {i}", "orders": [0, i % 3]}} for i in range(count)]


def checksums(folder):
    """Every entry below folder: a file by its bytes' hash, a link by its target, a FIFO and
    a folder by their kind."""
    seen = {}
    for top, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(top, name)
            if os.path.islink(path):
                seen[path] = "-> " + os.readlink(path)
            elif os.path.isdir(path):
                seen[path] = "dir"
            elif os.path.isfile(path):
                with open(path, "rb") as f:
                    seen[path] = hashlib.sha256(f.read()).hexdigest()
            else:
                seen[path] = "other"
    return seen


class LinkedFilesTest(BbsTestCase):
    """The faults found by the attack, each with the shape of its case."""

    def setUp(self):
        super().setUp()
        self.tree = self.build(module_entries(3), extended=[["An old line"]])
        os.makedirs(self.host("SYSOP"))
        self.precious = self.host("SYSOP", "PRECIOUS.TXT")
        with open(self.precious, "wb") as f:
            f.write(b"the sysop's own file\n" * 10)

    def sysop_files(self):
        return checksums(self.host("SYSOP")) | {
            self.tree.listing("GENERAL"): read_file(self.tree.listing("GENERAL")),
            self.tree.config_path: read_file(self.tree.config_path)}

    def test_a_second_name_of_another_file_is_never_written(self):
        # (what, where the second name goes, run words, exit code, what the output says)
        cases = [
            ("the journal", ("TL", "TUNELORE.JNL"), {}, 0,
             f"Journal: {START_DOS}\\TUNELORE.JNL was not replayed: it is a file with 2 names (hard links); "
             f"moved aside to {START_DOS}\\TUNELORE.JNL.bad."),
            ("the journal in lower case", ("TL", "tunelore.jnl"), {}, 0,
             f"Journal: {START_DOS}\\TUNELORE.JNL was not replayed: it is a file with 2 names (hard links)"),
            ("the log", ("TL", "TUNELORE.LOG"), {}, 5, "it is a file with 2 names (hard links)"),
            ("a backup copy's temporary name", ("TL", "backup", "NEWCOPY.000"), {}, 5,
             f"creating {BACKUP_DOS}\\NEWCOPY.000"),
            ("a listing", ("DATA", "MODS.DIR"), {}, 1, f"{DATA_DOS}MODS.DIR not found."),
            ("EXTENDED.DAT", ("DATA", "EXTENDED.DAT"), {}, 1, f"{DATA_DOS}EXTENDED.DAT not found."),
        ]
        for what, where, env, code, said in cases:
            with self.subTest(what):
                os.makedirs(self.host("TL", "backup"), exist_ok=True)
                name = self.host(*where)
                # A data file's second name is a sysop's copy of it, so the layouts fit.
                target = self.precious
                if where[0] == "DATA":
                    target = self.host("SYSOP", where[-1])
                    with open(target, "wb") as f:
                        f.write(read_file(name))
                if os.path.exists(name):
                    os.remove(name)
                os.link(target, name)
                before = self.sysop_files()
                try:
                    run = self.run_tunelore("MODS.DIR", "2")
                    self.assertEqual(run.code, code, run.output + run.stderr)
                    self.assertIn(said.lower(), (run.output + run.stderr).replace("\n", " ").lower())
                    self.assertEqual(self.sysop_files(), before)
                finally:
                    for left in (name, self.host("TL", "TUNELORE.JNL.bad")):
                        if os.path.exists(left) and os.path.samefile(left, target):
                            os.remove(left)
                    self.tree = self.build(module_entries(3), extended=[["An old line"]])

    def test_a_journal_is_never_replayed_through_a_link(self):
        # A stopped run's entry for the listing, which is now a link to the sysop's copy of it.
        copy = self.host("SYSOP", "MODS.DIR")
        shutil.copy(self.tree.listing("MODS"), copy)
        os.remove(self.tree.listing("MODS"))
        os.symlink(copy, self.tree.listing("MODS"))
        with open(self.host("TL", "TUNELORE.JNL"), "wb") as f:
            f.write(journal_entry([(DATA_DOS + "MODS.DIR", 0, bytes(range(146)), read_file(copy)[:146])]))
        before = self.sysop_files()
        run = self.run_tunelore("MODS.DIR", "2")
        self.assertIn(f"Journal: {START_DOS}\\TUNELORE.JNL was not replayed", run.output.replace("\n", ""))
        self.assertEqual(run.code, 1, run.output + run.stderr)
        self.assertEqual(self.sysop_files(), before)

    def test_a_refused_file_is_named_with_what_to_check(self):
        os.link(self.precious, self.host("TL", "TUNELORE.LOG"))
        run = self.run_tunelore("MODS.DIR", "2")
        self.assertEqual(run.code, 5, run.stderr)
        self.assertIn("I/O error 5 (access denied) opening TUNELORE.LOG", run.stderr)
        self.assertIn("It is a file with 2 names (hard links) (" + self.host("TL", "TUNELORE.LOG")
                      + ", owner ", run.stderr)
        self.assertIn("tunelore writes only files of its own, with one name and never through a link; "
                      "put the file itself there, or remove its other names.", run.stderr)

    def test_links_in_the_backup_folder_are_not_followed(self):
        backup = self.host("TL", "backup")
        os.makedirs(backup)
        # (what, the link's name in backup/, where it points)
        cases = [
            ("a temporary name", "NEWCOPY.000", self.precious),
            ("a dangling temporary name", "NEWCOPY.001", self.host("SYSOP", "NEW.TXT")),
        ]
        for what, name, target in cases:
            with self.subTest(what):
                os.symlink(target, os.path.join(backup, name))
                before = self.sysop_files()
                run = self.run_tunelore("MODS.DIR", "2")
                self.assertEqual(run.code, 5, run.output + run.stderr)
                self.assertIn(f"creating {BACKUP_DOS}\\{name}", run.stderr)
                self.assertIn("It is a symbolic link to " + target, run.stderr)
                self.assertEqual(self.sysop_files(), before)
                self.assertFalse(os.path.exists(self.host("SYSOP", "NEW.TXT")))
                self.assertTrue(os.path.islink(os.path.join(backup, name)))
                self.assertFalse(os.path.exists(os.path.join(backup, "MODS.DIR")))
                os.remove(os.path.join(backup, name))

    def test_a_backup_folder_that_is_a_link_is_refused(self):
        os.symlink(self.host("SYSOP"), self.host("TL", "backup"))
        before = self.sysop_files()
        listing = read_file(self.tree.listing("MODS"))
        run = self.run_tunelore("MODS.DIR", "2")
        self.assertEqual(run.code, 1, run.stderr)
        self.assertIn(f"Error!  {BACKUP_DOS} is a symbolic link: tunelore keeps its backups in a folder of "
                      "its own there; put a folder in its place.  Nothing has been changed.",
                      run.output.replace("\n", ""))
        self.assertEqual(self.sysop_files(), before)
        self.assertEqual(read_file(self.tree.listing("MODS")), listing)

    def test_a_generation_that_is_a_link_is_never_followed(self):
        self.env["TUNELORE_BACKUP_GENERATIONS"] = "1"
        with open(self.host("SYSOP", "OLD.TXT"), "wb") as f:
            f.write(b"kept\n")
        os.makedirs(self.host("TL", "backup"))
        os.symlink(self.host("SYSOP"), self.host("TL", "backup", "20000101.001"))
        before = self.sysop_files()
        for mode in ("2", "3"):
            run = self.run_tunelore("MODS.DIR", mode)
            self.assertEqual(run.code, 0, run.output + run.stderr)
        self.assertEqual(self.sysop_files(), before)
        self.assertTrue(os.path.islink(self.host("TL", "backup", "20000101.001")))
        self.assertEqual([n for n in os.listdir(self.host("TL", "backup")) if n.startswith("NEWCOPY")], [])

    def test_an_old_generation_holding_a_link_is_kept_whole(self):
        self.env["TUNELORE_BACKUP_GENERATIONS"] = "1"
        old = self.host("TL", "backup", "20000101.001")
        os.makedirs(old)
        os.symlink(self.precious, os.path.join(old, "MODS.DIR"))
        os.link(self.precious, os.path.join(old, "EXTENDED.DAT"))
        before = self.sysop_files()
        shown = ""
        for mode in ("2", "3"):
            run = self.run_tunelore("MODS.DIR", mode)
            self.assertEqual(run.code, 0, run.output + run.stderr)
            shown += run.output.replace("\n", "")
        said = [f"{BACKUP_DOS}\\20000101.001\\{name} is a symbolic link or a file with more than one name; the "
                f"earlier backup {BACKUP_DOS}\\20000101.001 is kept as it is: remove it by hand." in shown
                for name in ("MODS.DIR", "EXTENDED.DAT")]
        self.assertTrue(any(said), shown)
        self.assertEqual(sorted(os.listdir(old)), ["EXTENDED.DAT", "MODS.DIR"])
        self.assertEqual(self.sysop_files(), before)

    def test_links_in_temp_are_left_alone_and_named(self):
        os.makedirs(self.host("TL", "temp"))
        os.chmod(self.precious, 0o444)
        os.symlink(self.precious, self.host("TL", "temp", "LINKED.MOD"))
        os.link(self.precious, self.host("TL", "temp", "SECOND.MOD"))
        before = self.sysop_files()
        run = self.run_tunelore("MODS.DIR", "2")
        self.assertEqual(run.code, 0, run.output + run.stderr)
        for name in ("LINKED.MOD", "SECOND.MOD"):
            self.assertIn(f"{TEMP_DOS}\\{name} is a symbolic link or a file with more than one name, no file "
                          "of this run; left as it is: remove it.", run.output)
        self.assertEqual(self.sysop_files(), before)
        self.assertEqual(os.stat(self.precious).st_mode & 0o777, 0o444)


class WorkFoldersTest(BbsTestCase):

    def setUp(self):
        super().setUp()
        entries = module_entries(2) + [
            {"name": "PACK.ZIP", "description": "A pack",
             "archive": {"members": [("PACKED.MOD", {"module": {"title": "packed", "orders": [0]}})]}}]
        self.tree = self.build(entries, extended=[["An old line"]])

    def everything_but_temp(self):
        seen = checksums(self.host())
        return {path: data for path, data in seen.items()
                if not path.startswith(self.host("TL", "temp")) and not path.startswith(self.host("TL", "TUNELORE.LOG"))}

    def test_a_temp_linked_to_a_folder_of_the_bbs_or_the_run_stops_before_the_backup(self):
        os.makedirs(self.host("TL", "backup"))
        os.makedirs(self.host("DATA", "INNER"))
        # (what, the link's target, the folder the message names)
        cases = [
            ("the data directory", self.host("DATA"), DATA_DOS),
            ("a folder inside it", self.host("DATA", "INNER"), DATA_DOS),
            ("the root above it", self.root, DATA_DOS),
            ("an area's folder", self.host("FILES", "MODS"), "C:\\FILES\\MODS\\"),
            ("the start directory", self.host("TL"), START_DOS),
            ("backup, below the start directory", self.host("TL", "backup"), START_DOS),
        ]
        for what, target, named in cases:
            with self.subTest(what):
                os.symlink(target, self.host("TL", "temp"))
                before = self.everything_but_temp()
                run = self.run_tunelore("MODS.DIR", "2")
                os.remove(self.host("TL", "temp"))
                self.assertEqual(run.code, 1, run.output + run.stderr)
                real = os.path.realpath(target)
                self.assertIn(f"Error!  {TEMP_DOS} is a symbolic link to {real}, which is {named} or lies above "
                              "or below it: tunelore deletes every file in temp; point it at a folder of its "
                              "own.  Nothing has been changed.", run.output.replace("\n", ""))
                self.assertNotIn("back up", run.output)
                self.assertEqual(self.everything_but_temp(), before)

    def test_a_temp_linked_to_a_folder_of_its_own_is_used(self):
        scratch = self.host("SCRATCH")
        os.makedirs(scratch)
        os.symlink(scratch, self.host("TL", "temp"))
        run = self.run_tunelore("MODS.DIR", "2")
        self.assertEqual(run.code, 0, run.output + run.stderr)
        log = read_file(self.host("TL", "TUNELORE.LOG")).decode()
        self.assertIn("2 PACK.ZIP written: extended line 1", log)
        self.assertEqual(os.listdir(scratch), [])

    def test_a_run_started_in_the_data_directory_keeps_its_log_there(self):
        shutil.copy(self.host("TL", "TUNELORE.CFG"), self.host("DATA", "TUNELORE.CFG"))
        run = self.run_tunelore("MODS.DIR", "2", cwd=self.host("DATA"))
        self.assertEqual(run.code, 0, run.output + run.stderr)
        self.assertIn("0 TUNE0000.MOD written:", read_file(self.host("DATA", "TUNELORE.LOG")).decode())

    def test_a_log_in_a_folder_the_run_works_in_is_refused(self):
        self.assertEqual(self.run_tunelore("MODS.DIR", "0").code, 0)
        for setting, folder in [(BACKUP_DOS + "\\MODS.DIR", BACKUP_DOS),
                                ("C:\\FILES\\MODS\\TUNE0000.MOD", "C:\\FILES\\MODS\\"),
                                (DATA_DOS + "GENERAL.DIR", DATA_DOS),
                                (TEMP_DOS + "\\RUN.LOG", TEMP_DOS)]:
            with self.subTest(setting):
                before = self.everything_but_temp()
                self.env["TUNELORE_LOG"] = setting
                run = self.run_tunelore("MODS.DIR", "2")
                self.assertEqual(run.code, 1, run.output + run.stderr)
                self.assertIn(f"Error!  The log {setting} lies in {folder}, a folder this run works in; "
                              "TUNELORE_LOG must name a file elsewhere.", run.output.replace("\n", ""))
                self.assertEqual(self.everything_but_temp(), before)


class NotAFileTest(BbsTestCase):

    def test_a_module_name_that_is_no_file_ends_its_entry_and_the_walk_goes_on(self):
        # (what, how it is made in place of the module)
        cases = [
            ("a FIFO", os.mkfifo),
            ("a folder", os.makedirs),
            ("a device", lambda path: os.symlink("/dev/zero", path)),
        ]
        for what, make in cases:
            with self.subTest(what):
                self.build(module_entries(3))
                module = self.host("FILES", "MODS", "TUNE0001.MOD")
                os.remove(module)
                make(module)
                if os.path.exists(self.host("TL", "TUNELORE.LOG")):
                    os.remove(self.host("TL", "TUNELORE.LOG"))
                try:
                    run = self.run_tunelore("MODS.DIR", "2", timeout=60)
                finally:
                    if os.path.isdir(module) and not os.path.islink(module):
                        os.rmdir(module)
                    else:
                        os.remove(module)
                self.assertEqual(run.code, 0, run.output + run.stderr)
                self.assertIn("C:\\FILES\\MODS\\TUNE0001.MOD is not a file.", run.lines)
                log = read_file(self.host("TL", "TUNELORE.LOG")).decode()
                self.assertIn("1 TUNE0001.MOD cannot process: C:\\FILES\\MODS\\TUNE0001.MOD is not a file\n", log)
                self.assertIn("0 TUNE0000.MOD written: extended line 1", log)
                self.assertIn("2 TUNE0002.MOD written: extended line 1", log)


class LastGenerationTest(BbsTestCase):

    def test_the_oldest_generation_makes_way_when_today_s_last_number_is_taken(self):
        # In a time zone where it is about noon, so that the run does not cross midnight.
        now = datetime.datetime.now(datetime.timezone.utc)
        hours = 12 - now.hour
        self.env["TZ"] = f"<TLZ>{-hours}"
        today = now.astimezone(datetime.timezone(datetime.timedelta(hours=hours))).strftime("%Y%m%d")
        # (what, today's numbers there, generations kept, today's numbers after the run)
        cases = [
            ("the last two numbers taken", [998, 999], 5, [1, 2, 3]),
            ("every number taken", list(range(1, 1000)), 999, list(range(1, 1000))),
        ]
        for what, numbers, kept, after in cases:
            with self.subTest(what):
                self.build(module_entries(2))
                backup = self.host("TL", "backup")
                shutil.rmtree(backup, ignore_errors=True)
                os.makedirs(backup)
                for number in numbers:
                    os.makedirs(os.path.join(backup, f"{today}.{number:03}"))
                    with open(os.path.join(backup, f"{today}.{number:03}", "MODS.DIR"), "wb") as f:
                        f.write(f"generation {number}".encode())
                # The last backup, which differs from the listing now.
                for name in ("MODS.DIR", "EXTENDED.DAT"):
                    with open(os.path.join(backup, name), "wb") as f:
                        f.write(b"the last backup")
                self.env["TUNELORE_BACKUP_GENERATIONS"] = str(kept)
                run = self.run_tunelore("MODS.DIR", "2")
                self.assertEqual(run.code, 0, run.output + run.stderr)
                names = sorted(os.listdir(backup))
                self.assertEqual([n for n in names if n.startswith("NEWCOPY")], [])
                self.assertEqual([n for n in names if n.startswith(today)], [f"{today}.{n:03}" for n in after])
                # In their order: the kept ones first, the last backup newest.
                kept_numbers = numbers[len(numbers) - (len(after) - 1):]
                for new, old in zip(after, kept_numbers):
                    self.assertEqual(read_file(os.path.join(backup, f"{today}.{new:03}", "MODS.DIR")),
                                     f"generation {old}".encode())
                self.assertEqual(read_file(os.path.join(backup, f"{today}.{after[-1]:03}", "MODS.DIR")),
                                 b"the last backup")


class AllAreasBackupTest(BbsTestCase):

    def test_areas_whose_listings_share_a_name_get_backup_names_of_their_own(self):
        from test_todays_layout import fbase, listing_record, text_bytes
        for folder in ("DATA", "FILES/MODS", "FILES/MORE", "TL"):
            os.makedirs(self.host(folder))
        with open(self.host("DATA", "FBASES.DAT"), "wb") as f:
            f.write(fbase("Music modules", "MODS", "C:\\FILES\\MODS\\")
                    + fbase("More music", "MODS", "C:\\FILES\\MORE\\", 4))
        with open(self.host("TL", "TUNELORE.CFG"), "wb") as f:
            f.write(bbsfix.config_record(data=DATA_DOS))
        before = {}
        for folder, listing_home, title in (("FILES/MODS", "DATA", "first"), ("FILES/MORE", "FILES/MORE", "second")):
            module = bbsfix.mod_bytes(title=title, orders=[0])
            with open(self.host(folder, "SONG.MOD"), "wb") as f:
                f.write(module)
            texts = text_bytes([f"a {title} text"])
            listing = listing_record("SONG.MOD", "An upload", 1, len(texts), len(module))
            for name, data in (("MODS.DIR", listing), ("MODS.EXT", texts)):
                with open(self.host(listing_home, name), "wb") as f:
                    f.write(data)
            before[listing_home] = (listing, texts)
        run = self.run_tunelore("--all-areas", "2")
        self.assertEqual(run.code, 0, run.output + run.stderr)
        backup = self.host("TL", "backup")
        self.assertEqual(sorted(os.listdir(backup)), ["MODS.D02", "MODS.DIR", "MODS.E02", "MODS.EXT"])
        self.assertEqual(read_file(os.path.join(backup, "MODS.DIR")), before["DATA"][0])
        self.assertEqual(read_file(os.path.join(backup, "MODS.EXT")), before["DATA"][1])
        self.assertEqual(read_file(os.path.join(backup, "MODS.D02")), before["FILES/MORE"][0])
        self.assertEqual(read_file(os.path.join(backup, "MODS.E02")), before["FILES/MORE"][1])
        self.assertIn("Copying C:\\FILES\\MORE\\MODS.DIR to C:\\TL\\backup\\MODS.D02 ... ", run.lines)

    def test_base_names_with_control_characters_are_passed_over(self):
        self.build(module_entries(1), more_areas=[
            {"name": "Hidden", "base": "\x01MODS", "dir": "FILES/MODS", "listing": "\x01MODS.DIR",
             "area_dir": "C:\\FILES\\MODS\\", "entries": []},
            {"name": "Bell", "base": "CTRL\x07", "dir": "FILES/MODS", "listing": "CTRL\x07.DIR",
             "area_dir": "C:\\FILES\\MODS\\", "entries": []},
        ])
        run = self.run_tunelore("--all-areas", "2")
        self.assertEqual(run.code, 0, run.output + run.stderr)
        log = read_file(self.host("TL", "TUNELORE.LOG")).decode()
        self.assertIn(f"{DATA_DOS}\\x01MODS.DIR skipped: the area's base name is no plain file name", log)
        self.assertIn(f"{DATA_DOS}CTRL\\x07.DIR skipped: the area's base name is no plain file name", log)
        self.assertEqual(sorted(os.listdir(self.host("TL", "backup"))),
                         ["EXTENDED.DAT", "GENERAL.DIR", "MODS.DIR"])


class TextChecksTest(BbsTestCase):

    def make_area(self):
        from test_todays_layout import TodaysBbs
        bbs = TodaysBbs.__new__(TodaysBbs)
        bbs.root, bbs.env = self.root, self.env
        entries = [("ONE.MOD", "An upload", ["line 1", "line 2"], "module"),
                   ("TWO.MOD", "An upload", ["a second text"], "module")]
        bbs.make(entries)
        return bbs.listing_path, bbs.ext_path

    def test_texts_renegade_would_not_read_back_stop_the_run_before_its_backup(self):
        # (what, the record changed, its VPointer and VTextSize, where the cut string starts,
        # its length)
        cases = [
            ("a last string cut by VTextSize", 0, 1, 13, 8, 6),
            ("a VPointer inside a string", 1, 3, 14, 3, 105),
        ]
        for what, index, pointer, size, at, length in cases:
            with self.subTest(what):
                listing, ext = self.make_area()
                shutil.rmtree(self.host("TL", "backup"), ignore_errors=True)
                with open(listing, "r+b") as f:
                    f.seek(index * 124 + 117)
                    f.write(struct.pack("<ih", pointer, size))
                before = checksums(self.host())
                run = self.run_tunelore("MODS.DIR", "2")
                self.assertEqual(run.code, 1, run.output + run.stderr)
                self.assertIn(f"listing record {index} points at a text of {size} bytes (VTextSize) from byte "
                              f"{pointer} (VPointer, counted from 1), whose string at byte {at} of {length} "
                              "characters runs past its end: the pointer or the size is not one Renegade wrote.",
                              run.output.replace("\n", " "))
                self.assertIn("Nothing has been changed.", run.output)
                after = checksums(self.host())
                self.assertEqual({p: v for p, v in after.items() if "TUNELORE.LOG" not in p and "/TL/" not in p},
                                 {p: v for p, v in before.items() if "TUNELORE.LOG" not in p and "/TL/" not in p})
                self.assertFalse(os.path.exists(self.host("TL", "backup", "MODS.EXT")))

    def test_a_text_file_over_64_mib_is_not_copied(self):
        listing, ext = self.make_area()
        with open(ext, "r+b") as f:
            f.truncate((64 << 20) + 1)  # sparse: no room taken
        run = self.run_tunelore("MODS.DIR", "2")
        self.assertEqual(run.code, 1, run.output + run.stderr)
        self.assertIn(f"{DATA_DOS}MODS.EXT holds {(64 << 20) + 1} bytes, more than the 64 MiB a file of texts is "
                      "taken to hold here.", run.output.replace("\n", " "))
        self.assertFalse(os.path.exists(self.host("TL", "backup", "MODS.EXT")))


# Makes the sibling that takes the start directory's alias, with a temp of its own, then
# hands the archive to the adapter of the same name.
WRAPPER = """#!/bin/sh
mkdir -p '{sibling}'
exec '{bin}'/"${{0##*/}}" "$@"
"""


class AliasTest(BbsTestCase):

    def test_archives_land_in_this_run_s_temp_when_a_sibling_takes_the_alias(self):
        members = [("INNER.MOD", {"module": {"title": "inner", "orders": [0]}})]
        entries = [{"name": f"PACK{i}.{kind}", "description": "A pack",
                    "archive": {"members": members}}
                   for i, kind in enumerate(["ZIP", "ARJ", "LZH", "ZIP"])]
        wrap = {"pkunzip": "C:\\WRAP\\", "arj": "C:\\WRAP\\", "lharc": "C:\\WRAP\\"}
        self.build(entries, config=wrap)
        # The start directory C:\LONGSTARTDIR_B\TL is C:\LONGST~1\TL as DOS shows it, until
        # LONGSTARTDIR_A is made beside it.
        os.makedirs(self.host("LONGSTARTDIR_B"))
        os.rename(self.host("TL"), self.host("LONGSTARTDIR_B", "TL"))
        sibling_temp = self.host("LONGSTARTDIR_A", "TL", "temp")
        os.makedirs(self.host("WRAP"))
        for name in ("PKUNZIP.EXE", "ARJ.EXE", "LHARC.EXE"):
            path = self.host("WRAP", name)
            with open(path, "w") as f:
                f.write(WRAPPER.format(sibling=sibling_temp, bin=BIN_DIR))
            os.chmod(path, 0o755)
        run = self.run_tunelore("MODS.DIR", "2", cwd=self.host("LONGSTARTDIR_B", "TL"))
        self.assertEqual(run.code, 0, run.output + run.stderr)
        self.assertTrue(os.path.isdir(sibling_temp))
        self.assertEqual(os.listdir(sibling_temp), [], run.output)
        log = read_file(self.host("LONGSTARTDIR_B", "TL", "TUNELORE.LOG")).decode()
        for i, kind in enumerate(["ZIP", "ARJ", "LZH", "ZIP"]):
            self.assertIn(f" {i} PACK{i}.{kind} written: extended line 1", log)


class RefusedRunTest(BbsTestCase):

    def test_a_run_whose_listing_is_missing_makes_no_file_in_the_data_directory(self):
        from test_todays_layout import TodaysBbs
        bbs = TodaysBbs.__new__(TodaysBbs)
        bbs.root, bbs.env = self.root, self.env
        bbs.make([("ONE.MOD", "An upload", None, "module")])
        names = sorted(os.listdir(self.host("DATA")))
        run = self.run_tunelore("NEWDIR", "2")
        self.assertEqual(run.code, 1, run.output + run.stderr)
        self.assertIn(f"Error!  {DATA_DOS}NEWDIR.DIR not found.", run.output)
        self.assertEqual(sorted(os.listdir(self.host("DATA"))), names)
        self.assertEqual([n for n in os.listdir(self.host("TL", "backup")) if n.startswith("NEWCOPY")], [])


class AttackTest(BbsTestCase):
    """Every kind of file the run touches, as a link, a dangling link, a second name, a FIFO,
    a folder and a case variant: nothing outside the run's own files changes."""

    PLACES = [("TL", "TUNELORE.JNL"), ("TL", "TUNELORE.LOG"), ("TL", "backup", "NEWCOPY.000"),
              ("TL", "backup", "NEWCOPY.001"), ("TL", "backup", "MODS.DIR"),
              ("TL", "backup", "EXTENDED.DAT"), ("TL", "backup", "20000101.001"),
              ("TL", "temp", "LEFT.MOD"), ("DATA", "MODS.DIR"), ("DATA", "EXTENDED.DAT")]
    KINDS = ["symlink", "dangling", "hard link", "fifo", "folder", "case variant"]

    def plant(self, where, kind):
        path = self.host(*where)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if os.path.lexists(path) and not os.path.isdir(path):
            os.remove(path)
        if kind == "symlink":
            os.symlink(self.host("SYSOP", "PRECIOUS.TXT"), path)
        elif kind == "dangling":
            os.symlink(self.host("SYSOP", "NEW.TXT"), path)
        elif kind == "hard link":
            os.link(self.host("SYSOP", "PRECIOUS.TXT"), path)
        elif kind == "fifo":
            os.mkfifo(path)
        elif kind == "folder":
            os.makedirs(path, exist_ok=True)
            with open(os.path.join(path, "INSIDE.TXT"), "wb") as f:
                f.write(b"a file in a folder\n")
        else:
            lower = os.path.join(os.path.dirname(path), os.path.basename(path).lower())
            os.link(self.host("SYSOP", "PRECIOUS.TXT"), lower)
            return lower
        return path

    def test_nothing_outside_the_run_s_own_files_changes(self):
        for where in self.PLACES:
            for kind in self.KINDS:
                with self.subTest(where="/".join(where), kind=kind):
                    root = self.host()
                    for name in os.listdir(root):
                        bbsfix_path = os.path.join(root, name)
                        if os.path.isdir(bbsfix_path) and not os.path.islink(bbsfix_path):
                            shutil.rmtree(bbsfix_path)
                        else:
                            os.remove(bbsfix_path)
                    self.build(module_entries(2), extended=[["An old line"]])
                    os.makedirs(self.host("SYSOP"))
                    with open(self.host("SYSOP", "PRECIOUS.TXT"), "wb") as f:
                        f.write(b"the sysop's own file\n")
                    os.chmod(self.host("SYSOP", "PRECIOUS.TXT"), 0o644)
                    planted = self.plant(where, kind)
                    watched = [self.host("SYSOP"), self.host("FILES")]
                    if kind == "folder" and where[-1] != "20000101.001":  # an old generation goes
                        watched.append(planted)
                    before = {}
                    for folder in watched:
                        before |= checksums(folder)
                    general = read_file(self.host("DATA", "GENERAL.DIR"))
                    mode = os.stat(self.host("SYSOP", "PRECIOUS.TXT")).st_mode
                    self.env["TUNELORE_BACKUP_GENERATIONS"] = "1"
                    for run_mode in ("2", "3"):
                        self.run_tunelore("MODS.DIR", run_mode, timeout=60)
                    after = {}
                    for folder in watched:
                        after |= checksums(folder)
                    self.assertEqual(after, before)
                    self.assertEqual(read_file(self.host("DATA", "GENERAL.DIR")), general)
                    self.assertEqual(os.stat(self.host("SYSOP", "PRECIOUS.TXT")).st_mode, mode)
                    self.assertFalse(os.path.lexists(self.host("SYSOP", "NEW.TXT")))



class AttackOtherFilesTest(BbsTestCase):
    """The same kinds where an area's .EXT file goes (the releases of today), and where a
    listing of --all-areas goes."""

    KINDS = AttackTest.KINDS
    plant = AttackTest.plant

    def fresh_root(self):
        for name in os.listdir(self.root):
            path = os.path.join(self.root, name)
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path)
            else:
                os.remove(path)
        os.makedirs(self.host("SYSOP"))
        with open(self.host("SYSOP", "PRECIOUS.TXT"), "wb") as f:
            f.write(b"the sysop's own file\n")

    def watched(self, planted, kind):
        seen = checksums(self.host("SYSOP")) | checksums(self.host("FILES"))
        if kind == "folder":
            seen |= checksums(planted)
        return seen

    def test_an_ext_file_that_is_not_the_run_s_own_is_left_alone(self):
        from test_todays_layout import TodaysBbs
        for kind in self.KINDS:
            with self.subTest(kind=kind):
                self.fresh_root()
                bbs = TodaysBbs.__new__(TodaysBbs)
                bbs.root, bbs.env = self.root, self.env
                bbs.make([("ONE.MOD", "An upload", None, "module")], ext=False)
                planted = self.plant(("DATA", "MODS.EXT"), kind)
                before = self.watched(planted, kind)
                self.run_tunelore("MODS.DIR", "2", timeout=60)
                self.assertEqual(self.watched(planted, kind), before)
                self.assertFalse(os.path.lexists(self.host("SYSOP", "NEW.TXT")))

    def test_a_listing_of_every_area_that_is_not_the_run_s_own_is_passed_over(self):
        for kind in self.KINDS:
            with self.subTest(kind=kind):
                self.fresh_root()
                self.build(module_entries(2), more_areas=[
                    {"name": "Evil", "base": "EVIL", "dir": "FILES/MODS", "listing": "EVIL.DIR",
                     "area_dir": "C:\\FILES\\MODS\\", "entries": module_entries(1)}])
                # The linked file is a listing of the sysop's, which the run would write.
                shutil.copy(self.host("DATA", "EVIL.DIR"), self.host("SYSOP", "PRECIOUS.TXT"))
                os.remove(self.host("DATA", "EVIL.DIR"))
                planted = self.plant(("DATA", "EVIL.DIR"), kind)
                before = self.watched(planted, kind)
                listing = read_file(self.host("DATA", "MODS.DIR"))
                run = self.run_tunelore("--all-areas", "2", timeout=60)
                self.assertEqual(run.code, 0, run.output + run.stderr)
                self.assertEqual(self.watched(planted, kind), before)
                self.assertNotEqual(read_file(self.host("DATA", "MODS.DIR")), listing)
                self.assertFalse(os.path.lexists(self.host("SYSOP", "NEW.TXT")))


if __name__ == "__main__":
    unittest.main()
