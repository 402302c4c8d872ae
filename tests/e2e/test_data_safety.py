"""Runs that share a BBS, and a run over the file-size limit."""

import datetime
import os
import resource
import shutil
import subprocess
import tempfile
import unittest

from e2e_support import (EXT_SIZE, TUNELORE, BbsTestCase, bbsfix, get_text,
                         read_file)

ENTRIES = 300


def module_entries(prefix, count):
    return [{"name": f"{prefix}{i:05}.MOD", "description": f"Uploaded text {i}",
             "module": {"title": f"{prefix} tune {i}", "orders": [0, i % 5],
                        "volumes": [64] * (1 + i % 31)}}
            for i in range(count)]


def summary_of(prefix, i):
    # What module_entries puts in the header: two orders, 1 + i % 31 samples in use.
    return f'"{prefix} tune {i}" - Length 2.  {1 + i % 31} samples.'


class SharedDataDirTest(BbsTestCase):

    def test_two_runs_on_one_extended_file_keep_their_own_records(self):
        # Two start directories, two listings of one BBS: both runs add a new EXTENDED.DAT
        # record for every entry.
        area = {"name": "More modules", "base": "MORE", "dir": "FILES/MORE",
                "area_dir": "C:\\FILES\\MORE\\", "entries": module_entries("B", ENTRIES)}
        tree = self.build(module_entries("A", ENTRIES), more_areas=[area])
        os.makedirs(self.host("TL2"))
        shutil.copy(tree.config_path, self.host("TL2", "TUNELORE.CFG"))

        runs = []
        for start, listing in [("TL", "MODS.DIR"), ("TL2", "MORE.DIR")]:
            out = tempfile.TemporaryFile()
            runs.append((subprocess.Popen([TUNELORE, listing, "2"], cwd=self.host(start),
                                          env=self.env, stdin=subprocess.DEVNULL, stdout=out,
                                          stderr=subprocess.PIPE), out))
        outputs = []
        for process, out in runs:
            _, err = process.communicate(timeout=120)
            self.assertEqual(process.returncode, 0, err)
            out.seek(0)
            outputs.append(out.read().decode())
            out.close()

        extended = read_file(tree.extended_path)
        pointers = []
        for base, prefix in (("MODS", "A"), ("MORE", "B")):
            for i, entry in enumerate(bbsfix.read_dir(tree.listing(base))):
                name = entry.file_name.replace(" ", "")
                at = entry.extended_pointer * EXT_SIZE
                self.assertLessEqual(at + EXT_SIZE, len(extended), name)
                self.assertEqual(get_text(extended, at, 50), summary_of(prefix, i), name)
                pointers.append(entry.extended_pointer)
        self.assertEqual(len(set(pointers)), 2 * ENTRIES)
        # When the two met, the one that waited said so and what for.
        for output in outputs:
            joined = output.replace("\n", "")  # the console wraps at column 80
            if "Waiting:" in joined:
                self.assertTrue("Waiting: another run is using C:\\DATA\\EXTENDED.DAT; "
                                "this one goes on when it ends." in joined, output[:300])


class FileSizeLimitTest(BbsTestCase):

    def test_write_over_the_limit_is_io_error_101(self):
        tree = self.build(module_entries("A", 20))
        listing_before = read_file(tree.listing("MODS"))
        self.assertGreater(len(listing_before), 2000)

        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (2000, 2000))

        done = subprocess.run([TUNELORE, "MODS.DIR", "2"], cwd=self.host("TL"), env=self.env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, preexec_fn=limit, timeout=60)
        # The backup copy of the listing is the first file to outgrow the limit; it is made
        # under a name of its own.
        self.assertEqual(done.returncode, 101, done.stderr)
        self.assertIn(b"I/O error 101", done.stderr)
        self.assertIn(b"backup\\NEWCOPY.000", done.stderr)
        self.assertEqual(read_file(tree.listing("MODS")), listing_before)

    def test_a_backup_cut_short_leaves_the_last_whole_backup(self):
        tree = self.build(module_entries("A", 20))
        run = self.run_tunelore("MODS.DIR", "0")
        self.assertEqual(run.code, 0, run.stderr)
        backup = self.host("TL", "backup")
        whole = folder_files(backup)
        self.assertEqual(sorted(whole), ["EXTENDED.DAT", "MODS.DIR"])
        # The listing grows past the limit: its next copy is cut short.
        with open(tree.listing("MODS"), "ab") as f:
            f.write(read_file(tree.listing("MODS")))

        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (len(whole["MODS.DIR"]) + 100,) * 2)

        done = subprocess.run([TUNELORE, "MODS.DIR", "0"], cwd=self.host("TL"), env=self.env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, preexec_fn=limit, timeout=60)
        self.assertEqual(done.returncode, 101, done.stderr)
        # The last whole backup stays, no dated generation was made of it, nothing half made.
        self.assertEqual(folder_files(backup), whole)
        self.assertEqual(sorted(os.listdir(backup)), ["EXTENDED.DAT", "MODS.DIR"])


def folder_files(folder):
    return {name: read_file(os.path.join(folder, name)) for name in sorted(os.listdir(folder))
            if os.path.isfile(os.path.join(folder, name))}


class BackupTest(BbsTestCase):

    def setUp(self):
        super().setUp()
        self.tree = self.build(module_entries("A", 4), extended=[["An old line"]])

    def data_files(self):
        return folder_files(self.tree.data_dir)

    def assert_refused(self, listing_name, shown_copy):
        before = self.data_files()
        run = self.run_tunelore(listing_name, "2")
        self.assertEqual(run.code, 1, run.stderr)
        shown = run.output.replace("\n", "")
        self.assertIn(f"and the backup copy {shown_copy} are one file.  Nothing has been changed.", shown)
        self.assertNotIn("Copying", shown)
        self.assertEqual(self.data_files(), before)
        return shown

    def test_data_path_that_is_the_backup_directory_is_refused(self):
        backup = self.host("TL", "backup")
        shutil.move(self.tree.data_dir, backup)
        self.tree.data_dir = backup
        names = sorted(os.listdir(backup))
        with open(self.tree.config_path, "wb") as f:
            f.write(bbsfix.config_record(data="C:\\TL\\backup\\"))
        shown = self.assert_refused("MODS.DIR", "C:\\TL\\backup\\MODS.DIR")
        self.assertIn("Error!  C:\\TL\\backup\\MODS.DIR and", shown)
        self.assertEqual(sorted(os.listdir(backup)), names)  # no generation folder either

    def test_listing_name_leading_back_into_the_data_directory_is_refused(self):
        # C:\TL\backup\..\..\DATA\MODS.DIR is the listing itself.
        self.assert_refused("..\\..\\DATA\\MODS.DIR", "C:\\TL\\backup\\..\\..\\DATA\\MODS.DIR")

    def run_mode(self, mode, **env):
        saved = self.env
        self.env = dict(self.env, **env)
        try:
            run = self.run_tunelore("MODS.DIR", mode)
        finally:
            self.env = saved
        self.assertEqual(run.code, 0, run.stderr)
        return run

    def generations(self):
        backup = self.host("TL", "backup")
        return sorted(name for name in os.listdir(backup)
                      if os.path.isdir(os.path.join(backup, name)))

    def test_earlier_backups_are_kept_as_dated_generations(self):
        # In a time zone where it is about noon, so that the runs do not cross midnight, where
        # the numbers of the generations start again.
        now = datetime.datetime.now(datetime.timezone.utc)
        hours = 12 - now.hour
        self.env = dict(self.env, TZ=f"<TLZ>{-hours}")  # POSIX zones count west of Greenwich
        today = now.astimezone(datetime.timezone(datetime.timedelta(hours=hours))).strftime("%Y%m%d")
        backup = self.host("TL", "backup")
        states = [self.data_files()]
        for _ in range(3):  # every mode-2 run adds a line, so each backup differs from the last
            # (the first changes both files, the others EXTENDED.DAT alone)
            self.run_mode("2")
            states.append(self.data_files())
        self.assertEqual(self.generations(), [f"{today}.001", f"{today}.002"])
        wanted = {"MODS.DIR", "EXTENDED.DAT"}
        self.assertEqual({n: states[0][n] for n in wanted},
                         folder_files(os.path.join(backup, f"{today}.001")))
        self.assertEqual({n: states[1][n] for n in wanted},
                         folder_files(os.path.join(backup, f"{today}.002")))
        self.assertEqual({n: states[2][n] for n in wanted},
                         {n: read_file(os.path.join(backup, n)) for n in wanted})

        # Mode 0 changes nothing: the first such run still keeps the last backup (.003), the
        # second finds its backup equal to the copies and keeps no generation.
        self.run_mode("0")
        self.run_mode("0")
        self.assertEqual(len(self.generations()), 3)

        # The newest are kept, as many as the setting says; folders of other names stay.
        os.makedirs(os.path.join(backup, "MINE"))
        self.run_mode("2", TUNELORE_BACKUP_GENERATIONS="2")  # backs up what mode 0 left: equal
        self.run_mode("2", TUNELORE_BACKUP_GENERATIONS="2")  # .004; .001 and .002 go
        self.assertEqual(self.generations(), [f"{today}.003", f"{today}.004", "MINE"])
        # 0 keeps none: the copies are replaced as they always were.
        self.run_mode("2", TUNELORE_BACKUP_GENERATIONS="0")
        self.assertEqual(self.generations(), [f"{today}.003", f"{today}.004", "MINE"])

    def test_a_setting_that_is_no_count_stops_before_the_backup(self):
        for value in ["", "five", "-1", "1000"]:
            with self.subTest(value=value):
                self.env["TUNELORE_BACKUP_GENERATIONS"] = value
                run = self.run_tunelore("MODS.DIR", "2")
                self.assertEqual(run.code, 1)
                self.assertIn("TUNELORE_BACKUP_GENERATIONS must be a whole number from 0 to 999.",
                              run.output.replace("\n", ""))
                self.assertFalse(os.path.exists(self.host("TL", "backup")))

    def test_a_wrong_archive_limit_stops_before_the_backup(self):
        # The adapters use the limits, but a wrong one is found before anything is touched,
        # not once in every archive.
        cases = [
            ("TUNELORE_ARCHIVE_MAX_BYTES", "0",
             'TUNELORE_ARCHIVE_MAX_BYTES is "0", not a whole number above 0.'),
            ("TUNELORE_ARCHIVE_MAX_ENTRIES", "many",
             'TUNELORE_ARCHIVE_MAX_ENTRIES is "many", not a whole number above 0.'),
        ]
        for name, value, message in cases:
            with self.subTest(name=name):
                self.env.pop("TUNELORE_ARCHIVE_MAX_BYTES", None)
                self.env.pop("TUNELORE_ARCHIVE_MAX_ENTRIES", None)
                self.env[name] = value
                run = self.run_tunelore("MODS.DIR", "2")
                self.assertEqual(run.code, 1)
                self.assertIn(message, run.output.replace("\n", ""))
                self.assertFalse(os.path.exists(self.host("TL", "backup")))


if __name__ == "__main__":
    unittest.main()
