"""Every help text and every message a sysop reads in a terminal fits 80 columns: the three
programs' --help, tunelore's usage, and the messages of the command lines and of a
TUNELORE.CFG cut short, each made by the built programs in a folder of its own."""

import os
import shutil
import subprocess
import tempfile
import unittest

BIN_DIR = os.environ["BIN_DIR"]
COLUMNS = 80


def run(program, *words, cwd=None):
    done = subprocess.run([os.path.join(BIN_DIR, program), *words], capture_output=True, text=True,
                          cwd=cwd, stdin=subprocess.DEVNULL,
                          env=dict(os.environ, TUNELORE_DRIVES=f"C={cwd or '/'}"))
    return done.stdout + done.stderr


class ColumnsTest(unittest.TestCase):

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tl-columns-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def assert_fits(self, name, text):
        self.assertTrue(text.strip(), name)
        for number, line in enumerate(text.split("\n"), 1):
            self.assertLessEqual(len(line), COLUMNS, f"{name}, line {number}: {line!r}")

    def test_help_texts(self):
        for program in ("tunelore", "tunelore-setup", "dirview"):
            with self.subTest(program=program):
                self.assert_fits(f"{program} --help", run(program, "--help"))

    def test_messages(self):
        cases = [
            ("the usage", "tunelore", []),
            ("an unknown option", "tunelore", ["--bogus", "MODS", "1"]),
            ("a listing with --all-areas", "tunelore", ["--all-areas", "MUSIC", "2"]),
            ("no TUNELORE.CFG", "tunelore", ["MODS", "1"]),
            ("setup's unknown option", "tunelore-setup", ["--bogus"]),
            ("a path the shell took the backslashes of", "tunelore-setup", ["--set", "PKUNZIP=HOMESYSOPBBS"]),
            ("--show without TUNELORE.CFG", "tunelore-setup", ["--show"]),
            ("dirview without a listing", "dirview", []),
        ]
        for name, program, words in cases:
            with self.subTest(name):
                self.assert_fits(name, run(program, *words, cwd=self.folder))

    def test_messages_of_a_file_cut_short(self):
        with open(os.path.join(self.folder, "TUNELORE.CFG"), "wb") as f:
            f.write(bytes(1000))
        for name, program, words in [("tunelore", "tunelore", ["MODS", "1"]),
                                     ("--show", "tunelore-setup", ["--show"])]:
            with self.subTest(name):
                text = run(program, *words, cwd=self.folder)
                self.assertIn("1000 of its 1,024 bytes", text)
                self.assert_fits(name, text)


if __name__ == "__main__":
    unittest.main()
