"""A file that is there but cannot be opened as tunelore opens it, and a write that fails: the
run keeps its message and, in plain output and in the run log, a second line says the host's
reason and what to check. Cases that need another user or a small file system run as root."""

import os
import pwd
import re
import stat
import subprocess
import unittest

from e2e_support import TUNELORE, BbsTestCase, read_file
from test_whole_run import module

ROOT = os.geteuid() == 0
LINE = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d (.*)$")
READ_WRITE = "tunelore opens every file for reading and writing."


def user():
    return pwd.getpwuid(os.geteuid()).pw_name


def log_lines(path):
    return [LINE.match(line).group(1) for line in read_file(path).decode().split("\n")[:-1]]


class SecondLineTest(BbsTestCase):
    ENTRIES = [{"name": f"SONG{i}.MOD", **module(f"tune {i}")} for i in range(300)]

    def run_as(self, account, kept, *words, closed=None):
        """tunelore run by another user, to whom all of the tree is open but the file kept,
        and the folder closed given as (path, mode)."""
        for folder, _, files in os.walk(self.root):
            os.chmod(folder, 0o777)
            for name in files:
                if os.path.join(folder, name) != kept:
                    os.chmod(os.path.join(folder, name), 0o666)
        if closed:
            os.chmod(*closed)
        drop = ["setpriv", f"--reuid={account}", f"--regid={pwd.getpwnam(account).pw_gid}",
                "--clear-groups"]
        done = subprocess.run(drop + [TUNELORE, *words], cwd=self.host("TL"), env=self.env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        return done.returncode, done.stdout.decode(), done.stderr.decode()

    def small_disk(self, folder, kib):
        os.makedirs(folder, exist_ok=True)
        subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={kib}k", "tmpfs", folder], check=True)
        self.addCleanup(subprocess.run, ["umount", folder], check=False)

    def test_the_reason_and_what_to_check(self):
        cases = [
            # (case, what is done to the tree, run as, the first line, the second line,
            #  where the second line goes: "output" or "stderr", logged)
            ("read-only listing", lambda tree: os.chmod(tree.listing("MODS"), stat.S_IRUSR), None,
             "Error!  C:\\DATA\\MODS.DIR not found.",
             lambda tree: f"The file exists but is read-only ({tree.listing('MODS')}, owner "
                          f"{user()}, mode 400): {READ_WRITE}", "output", True),
            ("read-only TUNELORE.CFG", lambda tree: os.chmod(tree.config_path, 0o444), None,
             "TUNELORE.CFG not found!  Please run SETUP.EXE!",
             lambda tree: f"The file exists but is read-only ({tree.config_path}, owner "
                          f"{user()}, mode 444): {READ_WRITE}", "output", False),
            ("TUNELORE.CFG cut short", lambda tree: os.truncate(tree.config_path, 100), None,
             "I/O error 100 (read past end of file) reading TUNELORE.CFG",
             lambda tree: "TUNELORE.CFG holds 100 of its 1,024 bytes: run tunelore-setup here to mend it.",
             "stderr", False),
            # A module name that is a directory ends only its entry ("is not a file"): see
            # test_links.NotAFileTest.
        ]
        if ROOT:
            cases += [
                ("other owner", lambda tree: os.chmod(tree.extended_path, 0o644), "nobody",
                 "Error!  C:\\DATA\\EXTENDED.DAT not found.",
                 lambda tree: f"The file exists but cannot be written by user nobody "
                              f"({tree.extended_path}, owner root, mode 644): {READ_WRITE}",
                 "output", True),
                # A folder the user may not read hides FBASES.DAT; one they may not write
                # keeps the log from being made: the line names the folder and what is missing.
                ("closed data folder", lambda tree: None, ("nobody", lambda: (self.host("DATA"), 0o700)),
                 "Error! C:\\DATA\\FBASES.DAT not found!",
                 lambda tree: f"The folder ({self.host('DATA')}, owner root, mode 700) cannot be read and "
                              "searched by user nobody: tunelore looks up its files' names there.",
                 "output", True),
                ("start directory not writable", lambda tree: None, ("nobody", lambda: (self.host("TL"), 0o555)),
                 "I/O error 5 (access denied) opening TUNELORE.LOG",
                 lambda tree: f"The folder ({self.host('TL')}, owner root, mode 555) cannot be written by "
                              "user nobody: tunelore makes its files there.",
                 "stderr", False),
                ("full disk", lambda tree: self.small_disk(self.host("TL", "backup"), 16), None,
                 "I/O error 101 (disk write error) writing C:\\TL\\backup\\",
                 lambda tree: f"The file system of {self.host('TL', 'backup')} is full, or the "
                              "user's quota on it is used up: make room on it.", "stderr", True),
            ]
        for name, spoil, account, first, second, where, logged in cases:
            with self.subTest(case=name):
                self.setUp()
                tree = self.build(self.ENTRIES)
                spoil(tree)
                if isinstance(account, tuple):
                    code, output, stderr = self.run_as(account[0], None, "MODS", "2", closed=account[1]())
                elif account:
                    code, output, stderr = self.run_as(account, tree.extended_path, "MODS.DIR", "2")
                else:
                    result = self.run_tunelore("MODS.DIR", "2")
                    code, output, stderr = result.code, result.output, result.stderr
                self.assertNotEqual(code, 0)
                lines = (output if where == "output" else stderr).split("\n")
                # The first line as the Part has it (the backup's copy names its own file).
                at = next((i for i, line in enumerate(lines) if line.startswith(first)), None)
                self.assertIsNotNone(at, output + stderr)
                self.assertEqual(lines[at + 1], second(tree))
                log = self.host("TL", "TUNELORE.LOG")
                if logged:
                    stopped = [line for line in log_lines(log) if "stopped: " in line]
                    self.assertEqual(len(stopped), 1, log_lines(log))
                    self.assertTrue(stopped[0].endswith(" " + second(tree)), stopped[0])
                else:
                    self.assertFalse(os.path.exists(log))


if __name__ == "__main__":
    unittest.main()
