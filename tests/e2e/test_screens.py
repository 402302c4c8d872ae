"""tunelore's own messages on an 80x25 terminal (tmux): each is broken between words, no
line reaching column 80, with the README's example data path (\\HOME\\SYSOP\\BBS\\DATA\\) and
with a data path of 60 characters."""

import fcntl
import os
import shlex
import unittest

from e2e_support import TUNELORE, TerminalCase, bbsfix, text_of
from test_whole_run import module

README_PREFIX = "HOME\\SYSOP\\BBS"
# "C:\" + the prefix + "\DATA\" makes 60 characters.
LONG_PREFIX = "SYSOPS\\RENEGADE\\BOARDS\\MUSICBOX\\NODE_ONE\\FILES\\AREA"
assert len("C:\\" + LONG_PREFIX + "\\DATA\\") == 60


def words(text):
    return text.split()


class OwnMessagesTest(TerminalCase):
    def build_under(self, prefix, **more):
        """The BBS below C:\\prefix, started from C:\\prefix\\TL."""
        data = f"C:\\{prefix}\\DATA\\"
        root = os.path.join(self.root, *prefix.split("\\"))
        areas = [{"name": "Music modules", "base": "MODS", "dir": "FILES/MODS",
                  "area_dir": f"C:\\{prefix}\\FILES\\MODS\\",
                  "entries": [{"name": "SONG.MOD", **module("on the screen")}]}]
        tree = bbsfix.build(root, {"areas": areas, "extended": [], "start": "TL",
                                   "config": {"pkunzip": "D:\\", "arj": "D:\\", "lharc": "D:\\",
                                              "data": data}, **more})
        return tree, data, f"C:\\{prefix}\\TL"

    def run_on_terminal(self, tree, words_, environment=""):
        self.start_script(f"cd {shlex.quote(tree.start_dir)}\n"
                          f"export TUNELORE_DRIVES={shlex.quote(self.env['TUNELORE_DRIVES'])}\n"
                          f"{environment}"
                          "clear; echo PROMPT\n"
                          f"{shlex.quote(TUNELORE)} {words_}\n"
                          "echo DONE\nsleep 60\n")

    def assert_between_words(self, message):
        """The message is on the screen in rows of at most 79 characters, broken at blanks."""
        expected = words(message)

        def rows_from(texts, at):
            shown = []
            while len(shown) < len(expected) and at < len(texts):
                shown += [(word, len(texts[at])) for word in words(texts[at])]
                at += 1
            return shown

        def found(rows):
            texts = [text_of(r).rstrip() for r in rows]
            return any([w for w, _ in rows_from(texts, at)] == expected for at in range(len(texts)))

        rows = self.capture_when(found)
        texts = [text_of(r).rstrip() for r in rows]
        self.assertTrue(found(rows), "\n".join(texts))
        at = next(at for at in range(len(texts)) if [w for w, _ in rows_from(texts, at)] == expected)
        for word, width in rows_from(texts, at):
            self.assertLessEqual(width, 79, word)

    def test_each_message_is_broken_between_words(self):
        def waiting(tree, data, start):
            held = open(tree.extended_path, "rb")
            self.addCleanup(held.close)
            fcntl.flock(held, fcntl.LOCK_EX)
            return "MODS.DIR 2", "", (f"Waiting: another run is using {data}EXTENDED.DAT; this "
                                      "one goes on when it ends.")

        def unclear(tree, data, start):
            with open(tree.extended_path, "wb") as f:
                f.write(bytes(3 * 204))
            return "MODS.DIR 2", "", (f"Error!  The record layout of {data}MODS.DIR and "
                                      f"{data}EXTENDED.DAT is not clear:")

        def neither(tree, data, start):
            return "NOPE 2", "", f"Error!  {data}NOPE.DIR not found either."

        def no_area(tree, data, start):
            with open(tree.listing("MODS"), "rb") as f, open(os.path.join(tree.data_dir, "OTHER.DIR"), "wb") as g:
                g.write(f.read())
            return "OTHER.DIR 2", "", f"Error!  No file area for OTHER.DIR in {data}FBASES.DAT."

        def temp_taken(tree, data, start):
            temp = os.path.join(tree.start_dir, "temp")
            os.makedirs(temp)
            held = os.open(temp, os.O_RDONLY | os.O_DIRECTORY)
            self.addCleanup(os.close, held)
            fcntl.flock(held, fcntl.LOCK_EX)
            return "MODS.DIR 2", "", f"Error!  Another run is using {start}\\temp."

        def setting(tree, data, start):
            return ("MODS.DIR 2", "export TUNELORE_ARCHIVE_MAX_ENTRIES=none_of_them\n",
                    'Error!  TUNELORE_ARCHIVE_MAX_ENTRIES is "none_of_them", not a whole number '
                    'above 0.')

        for prefix in (README_PREFIX, LONG_PREFIX):
            for case in (waiting, unclear, neither, no_area, temp_taken, setting):
                with self.subTest(prefix=prefix, case=case.__name__):
                    self.setUp()
                    tree, data, start = self.build_under(
                        prefix, **({"layout": 148} if case is unclear else {}))
                    words_, environment, message = case(tree, data, start)
                    self.run_on_terminal(tree, words_, environment)
                    self.assert_between_words(message)
                    self.stop_server()


if __name__ == "__main__":
    unittest.main()
