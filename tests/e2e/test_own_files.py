"""A run touches only its own files: crafted journals, links and FIFOs where the journal and
the log go, a log naming a data file, hostile area names, and a disk that fills while
EXTENDED.DAT grows."""

import os
import resource
import subprocess
import unittest

from e2e_support import (DATA_DOS, EXT_SIZE, START_DOS, TUNELORE, BbsTestCase, bbsfix,
                         get_text, journal_entry, read_file)

def module_entries(count):
    return [{"name": f"TUNE{i:04}.MOD", "description": f"Upload {i}",
             "module": {"title": f"tune {i}", "orders": [0, i % 3]}} for i in range(count)]


def summary_of(i):
    # What module_entries puts in the header: two orders, the generator's four samples.
    return f'"tune {i}" - Length 2.  4 samples.'


class CraftedJournalTest(BbsTestCase):

    def setUp(self):
        super().setUp()
        self.tree = self.build(module_entries(3), extended=[["An old line"]])
        self.journal = self.host("TL", "TUNELORE.JNL")
        with open(self.host("OUTSIDE.TXT"), "wb") as f:
            f.write(b"the sysop's own file\n" * 10)

    def assert_moved_aside(self, what):
        kept = {path: read_file(path) for path in
                [self.host("OUTSIDE.TXT"), self.tree.config_path, self.tree.listing("MODS"),
                 self.tree.extended_path]}
        run = self.run_tunelore("MODS.DIR", "0")
        self.assertEqual(run.code, 0, run.stderr)
        shown = run.output.replace("\n", "")
        self.assertIn(f"Journal: {START_DOS}\\TUNELORE.JNL was not replayed: {what}; moved aside to "
                      f"{START_DOS}\\TUNELORE.JNL.bad.", shown)
        for path, data in kept.items():
            self.assertEqual(read_file(path), data, path)
        self.assertTrue(os.path.lexists(self.journal + ".bad"))
        # The next start has nothing to say.
        again = self.run_tunelore("MODS.DIR", "0")
        self.assertEqual(again.code, 0, again.stderr)
        self.assertNotIn("Journal:", again.output)

    def test_entries_that_are_no_write_of_the_run_are_moved_aside(self):
        listing = DATA_DOS + "MODS.DIR"
        extended = DATA_DOS + "EXTENDED.DAT"
        record = bytes(range(146))
        cases = [
            ("a file outside the data directory", [("C:\\OUTSIDE.TXT", 0, b"X" * 146)],
             "an entry names C:\\OUTSIDE.TXT, which is not a file of this run"),
            ("the configuration", [("C:\\TL\\TUNELORE.CFG", 0, b"X" * 146)],
             "an entry names C:\\TL\\TUNELORE.CFG, which is not a file of this run"),
            ("an unaligned offset", [(listing, 73, record)],
             f"an entry writes 146 bytes at byte 73 of {listing}, which is no record of 146 bytes"),
            ("a record of another size", [(extended, 0, record)],
             f"an entry writes 146 bytes at byte 0 of {extended}, which is no record of 204 bytes"),
            ("EXTENDED.DAT grown to a gibibyte", [(extended, 204 * (1 << 22), b"E" * 204)],
             f"an entry writes record {1 << 22} of {extended}, more than one record behind its end"),
            ("an offset near 2^63", [(listing, 146 * ((1 << 63) // 146), record)],
             f"an entry writes record {(1 << 63) // 146} of {listing}, more than one record behind its end"),
            ("a good write beside a bad one", [(listing, 0, record), ("C:\\OUTSIDE.TXT", 0, b"X")],
             "an entry names C:\\OUTSIDE.TXT, which is not a file of this run"),
        ]
        for what, writes, why in cases:
            with self.subTest(what):
                for name in (self.journal, self.journal + ".bad"):
                    if os.path.lexists(name):
                        os.remove(name)
                with open(self.journal, "wb") as f:
                    f.write(journal_entry(writes))
                self.assert_moved_aside(why)

    def test_an_entry_naming_a_fifo_does_not_block_later_starts(self):
        os.mkfifo(self.host("DATA", "PIPE.DIR"))
        with open(self.journal, "wb") as f:
            f.write(journal_entry([(DATA_DOS + "PIPE.DIR", 0, bytes(146))]))
        self.assert_moved_aside(f"an entry names {DATA_DOS}PIPE.DIR, which is not a file of this run")

    def test_a_journal_that_is_a_link_or_a_fifo_is_moved_aside_untouched(self):
        victim = self.host("OUTSIDE.TXT")
        os.symlink(victim, self.journal)
        self.assert_moved_aside("it is no ordinary file")
        self.assertTrue(os.path.islink(self.journal + ".bad"))
        os.remove(self.journal + ".bad")
        os.mkfifo(self.journal)
        self.assert_moved_aside("it is no ordinary file")


class LogTest(BbsTestCase):

    def test_a_log_naming_a_file_of_the_run_stops_before_anything_is_written(self):
        tree = self.build(module_entries(2))
        for name, dos_name in [("listing", DATA_DOS + "MODS.DIR"),
                               ("extended", DATA_DOS + "EXTENDED.DAT"),
                               ("config", START_DOS + "\\TUNELORE.CFG"),
                               ("fbases", DATA_DOS + "FBASES.DAT")]:
            with self.subTest(name):
                before = {p: read_file(p) for p in [tree.listing("MODS"), tree.extended_path,
                                                     tree.config_path]}
                self.env["TUNELORE_LOG"] = dos_name
                run = self.run_tunelore("MODS.DIR", "2")
                self.assertEqual(run.code, 1, run.stderr)
                self.assertIn(f"Error!  The log {dos_name} is a file this run reads or writes; "
                              "TUNELORE_LOG must name another.", run.output.replace("\n", ""))
                for path, data in before.items():
                    self.assertEqual(read_file(path), data, path)
                self.assertFalse(os.path.exists(self.host("TL", "backup", "MODS.DIR")))

    def test_a_fifo_log_is_refused_at_once(self):
        self.build(module_entries(1))
        os.mkfifo(self.host("TL", "PIPE.LOG"))
        self.env["TUNELORE_LOG"] = START_DOS + "\\PIPE.LOG"
        run = self.run_tunelore("MODS.DIR", "2", timeout=60)
        self.assertEqual(run.code, 5, run.stderr)
        self.assertIn("PIPE.LOG", run.stderr)


class HostileAreasTest(BbsTestCase):

    def test_base_names_that_are_paths_and_second_spellings_are_passed_over(self):
        tree = self.build(module_entries(2), more_areas=[
            {"name": "Escape", "base": "..\\OUT\\OUT", "dir": "FILES/OUT", "listing": "OUT.DIR",
             "area_dir": "C:\\FILES\\OUT\\", "entries": []},
            {"name": "Again", "base": "mods", "dir": "FILES/MODS", "listing": "MODS2.DIR",
             "area_dir": "C:\\FILES\\MODS\\", "entries": []},
            {"name": "Rooted", "base": "/MODS", "dir": "FILES/MODS", "listing": "MODS3.DIR",
             "area_dir": "C:\\FILES\\MODS\\", "entries": []},
        ])
        # The escaping area's listing lies outside the data directory, with a file beside it.
        os.makedirs(self.host("OUT"))
        with open(self.host("OUT", "OUT.DIR"), "wb") as f:
            f.write(read_file(tree.listing("MODS")))
        outside = read_file(self.host("OUT", "OUT.DIR"))
        run = self.run_tunelore("--all-areas", "2")
        self.assertEqual(run.code, 0, run.stderr)
        self.assertEqual(read_file(self.host("OUT", "OUT.DIR")), outside)
        log = read_file(self.host("TL", "TUNELORE.LOG")).decode()
        self.assertIn(f"{DATA_DOS}..\\OUT\\OUT.DIR skipped: the area's base name is no plain file name", log)
        self.assertIn(f"{DATA_DOS}/MODS.DIR skipped: the area's base name is no plain file name", log)
        self.assertIn(f"{DATA_DOS}mods.DIR skipped: the listing of an earlier area", log)
        # Mode 2 added each summary once.
        for entry in bbsfix.read_dir(tree.listing("MODS")):
            self.assertNotEqual(entry.extended_pointer, -1)
        extended = read_file(tree.extended_path)
        summaries = [get_text(extended, at, 50) for at in range(0, len(extended), EXT_SIZE)]
        for i, entry in enumerate(bbsfix.read_dir(tree.listing("MODS"))):
            name = entry.file_name.replace(" ", "")
            self.assertEqual(summaries.count(summary_of(i)), 1, name)


class FullDiskTest(BbsTestCase):

    def run_within(self, room):
        """tunelore MODS.DIR 2 with its files limited to room bytes (ulimit -f), as on a full disk."""
        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (room, room))

        return subprocess.run([TUNELORE, "MODS.DIR", "2"], cwd=self.host("TL"), env=self.env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, preexec_fn=limit, timeout=60)

    def test_a_disk_full_while_extended_dat_grows_leaves_no_orphan_and_no_duplicate(self):
        tree = self.build(module_entries(6), extended=[["An old line"]] * 30)
        extended_before = read_file(tree.extended_path)
        # Room for the backups and two new records, not for the third.
        room = len(extended_before) + 3 * EXT_SIZE

        done = self.run_within(room)
        self.assertEqual(done.returncode, 101, done.stderr)
        self.assertIn(b"EXTENDED.DAT", done.stderr)
        run = self.run_tunelore("MODS.DIR", "2")
        self.assertEqual(run.code, 0, run.stderr)
        self.assertNotIn("Journal:", run.output)
        extended = read_file(tree.extended_path)
        entries = bbsfix.read_dir(tree.listing("MODS"))
        pointers = [entry.extended_pointer for entry in entries]
        self.assertEqual(len(set(pointers)), len(entries))
        for i, entry in enumerate(entries):
            name = entry.file_name.replace(" ", "")
            self.assertEqual(get_text(extended, entry.extended_pointer * EXT_SIZE, 50), summary_of(i),
                             name)
        # No record that no pointer names, but the ones Renegade skips before each new one.
        texts = [get_text(extended, at, 50) for at in range(0, len(extended), EXT_SIZE)]
        described = [t for t in texts if t.startswith('"tune')]
        self.assertEqual(len(described), len(entries))

    def test_a_full_start_directory_is_reported_as_the_journal_it_could_not_write(self):
        tree = self.build(module_entries(60), extended=[["An old line"]] * 10)
        # Room for the data files, their backups and what the records grow by, not for the
        # journal's entries of sixty modules in the start directory.
        room = 24 * 1024

        done = self.run_within(room)
        self.assertEqual(done.returncode, 101, done.stderr)
        self.assertIn(b"writing " + START_DOS.encode() + b"\\TUNELORE.JNL", done.stderr)
        self.assertNotIn(b"EXTENDED.DAT", done.stderr)
        # The next start, with room, finds every record whole and describes every module once.
        run = self.run_tunelore("MODS.DIR", "2")
        self.assertEqual(run.code, 0, run.stderr)
        entries = bbsfix.read_dir(tree.listing("MODS"))
        extended = read_file(tree.extended_path)
        for i, entry in enumerate(entries):
            self.assertEqual(get_text(extended, entry.extended_pointer * EXT_SIZE, 50), summary_of(i),
                             entry.file_name)


if __name__ == "__main__":
    unittest.main()
