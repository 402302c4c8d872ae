"""Every shell example of README.md, doc/REFERENCE.md, TUNELORE.DOC and the man pages works
when pasted into bash: each runs, in a bash of its own, on a demo BBS laid out as the examples
name it (the sysop's home /home/sysop with ~/tunelore and the data in ~/bbs/data, the adapters
in /usr/local/lib/tunelore/, the other BBS packages' file folders), and ends with exit code 0.

The BBS lives in a folder of the test's own that is drive C: (TUNELORE_DRIVES), so the DOS
paths and the host paths the programs take reach it unchanged; the shell's own commands (cd,
cp) reach it through HOME and through the test's folder put before the absolute paths they
name."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE_DIR = os.environ["TUNELORE_SOURCE_DIR"]
BIN_DIR = os.environ["BIN_DIR"]
sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "fixtures"))
import bbsfix  # noqa: E402

COMMANDS = ("tunelore", "tunelore-setup", "dirview", "cd", "mkdir", "cp", "export")
CRON = re.compile(r"^\d+ \d+ \* \* \* +")
# The absolute host paths the shell's own commands name, which lie in the test's folder.
HOST_PATHS = ("/home/sysop", "/usr/bin/", "/usr/local/lib/tunelore")
# The file folders of the other BBS packages' examples, host paths for every command there;
# each holds a module.
OTHER_BBS_FOLDERS = ("/bbs/files/mods", "/sbbs/files/mods", "/mystic/files/mods")


def command_of(line):
    """The command a line of an example gives, or None: a prompt's "$ " and a cron line's
    times left out."""
    line = line.strip()
    if line.startswith("$ "):
        line = line[2:]
    line = CRON.sub("", line)
    word = line.split(" ", 1)[0]
    return line if word in COMMANDS else None


def joined(lines):
    """Lines ending in a backslash go on in the next one, as bash reads them."""
    out, held = [], ""
    for line in lines:
        if line.rstrip().endswith("\\") and not line.rstrip().endswith("\\\\"):
            held += line.rstrip()[:-1] + " "
            continue
        out.append(held + line.strip() if held else line)
        held = ""
    return out


def markdown_examples(text):
    """The commands of the indented code blocks."""
    examples, block, previous_blank = [], [], True
    for line in text.split("\n") + [""]:
        indent = len(line) - len(line.lstrip(" "))
        if line.strip() and indent >= 4 and (block or previous_blank):
            block.append(line)
        else:
            if block:
                examples += [c for c in map(command_of, joined(block)) if c]
            block = []
        previous_blank = not line.strip()
    return examples


def manual_examples(text):
    """TUNELORE.DOC's example lines: indented, beginning with a command."""
    return [c for c in map(command_of, joined(
        [line for line in text.split("\n") if line.startswith("      ")])) if c]


def man_examples(text):
    """The .Dl lines of a man page, as roff shows them."""
    examples = []
    for line in text.split("\n"):
        if line.startswith(".Dl "):
            shown = line[4:].replace("\\e", "\\").replace("\\-", "-").replace("\\&", "")
            command = command_of(shown)
            if command:
                examples.append(command)
    return examples


def read(*path):
    with open(os.path.join(SOURCE_DIR, *path), encoding="utf-8") as f:
        return f.read()


EXAMPLES = (
    [("README.md", c) for c in markdown_examples(read("README.md"))]
    + [("doc/REFERENCE.md", c) for c in markdown_examples(read("doc", "REFERENCE.md"))]
    + [("TUNELORE.DOC", c) for c in manual_examples(read("doc", "TUNELORE.DOC"))]
    + [(page, c) for page in ("tunelore.1", "tunelore-setup.1", "dirview.1")
       for c in man_examples(read("doc", page))])


def module(title):
    return {"module": dict(title=title, orders=[0, 1], volumes=[64] * 4)}


class ShellExamplesTest(unittest.TestCase):

    def make_bbs(self):
        root = tempfile.mkdtemp(prefix="tl-examples-")
        self.addCleanup(shutil.rmtree, root, ignore_errors=True)
        home = os.path.join(root, "home", "sysop")
        adapters = os.path.join(root, "usr", "local", "lib", "tunelore")
        os.makedirs(adapters)
        for name in ("PKUNZIP.EXE", "ARJ.EXE", "LHARC.EXE"):
            os.symlink(os.path.join(BIN_DIR, name), os.path.join(adapters, name))
        os.makedirs(os.path.join(root, "usr", "bin"))
        for name in ("tunelore", "tunelore-setup", "dirview"):
            os.symlink(os.path.join(BIN_DIR, name), os.path.join(root, "usr", "bin", name))
        bbs = os.path.join(home, "bbs")
        areas = [{"name": "General files", "base": "GENERAL", "dir": "files/general",
                  "area_dir": "C:\\HOME\\SYSOP\\BBS\\FILES\\GENERAL\\",
                  "entries": [{"name": "INTRO.MOD", **module("welcome")}]},
                 {"name": "Music modules", "base": "MODS", "dir": "files/mods",
                  "area_dir": "C:\\HOME\\SYSOP\\BBS\\FILES\\MODS\\",
                  "entries": [{"name": "SONG.MOD", **module("a tune")},
                              {"name": "PACK.ZIP", "archive": {"members": [("IN.MOD", module("packed"))]}}]}]
        bbsfix.build(bbs, {"areas": areas, "start": "../tunelore",
                           "config": {"pkunzip": "C:\\USR\\LOCAL\\LIB\\TUNELORE\\",
                                      "arj": "C:\\USR\\LOCAL\\LIB\\TUNELORE\\",
                                      "lharc": "C:\\USR\\LOCAL\\LIB\\TUNELORE\\",
                                      "data": "C:\\HOME\\SYSOP\\BBS\\DATA\\"}})
        os.rename(os.path.join(bbs, "DATA"), os.path.join(bbs, "data"))
        for folder in OTHER_BBS_FOLDERS:
            os.makedirs(root + folder)
            with open(os.path.join(root + folder, "TUNE.MOD"), "wb") as f:
                f.write(bbsfix.mod_bytes(title="a tune", orders=[0, 1], volumes=[64] * 4))
        # A run before, so that backup/ holds copies to put back.
        tunelore = os.path.join(home, "tunelore")
        env = self.environment(root)
        subprocess.run([os.path.join(BIN_DIR, "tunelore"), "MODS.DIR", "1"], cwd=tunelore, env=env,
                       stdin=subprocess.DEVNULL, capture_output=True, check=True)
        return root, env

    def environment(self, root):
        return dict(os.environ, HOME=os.path.join(root, "home", "sysop"),
                    PATH=BIN_DIR + ":" + os.environ.get("PATH", "/usr/bin:/bin"),
                    TUNELORE_DRIVES=f"C={root};R={root}/home/sysop/bbs")

    def test_every_example_runs(self):
        self.assertGreater(len(EXAMPLES), 10, EXAMPLES)
        for place, command in EXAMPLES:
            with self.subTest(place=place, command=command):
                root, env = self.make_bbs()
                shell = command
                for folder in OTHER_BBS_FOLDERS:
                    shell = re.sub(r"(?<![\w/])" + re.escape(folder), root + folder, shell)
                for path in HOST_PATHS:
                    shell = re.sub(r"(?<![\w/])" + re.escape(path), root + path, shell) \
                        if command.split(" ", 1)[0] in ("cd", "cp", "mkdir", "dirview") or path == "/usr/bin/" else shell
                done = subprocess.run(["bash", "-c", shell], cwd=os.path.join(root, "home", "sysop", "tunelore"),
                                      env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                      timeout=60)
                self.assertEqual(done.returncode, 0, f"{shell}\n{done.stdout}{done.stderr}")
                self.assertNotIn("the shell takes unquoted backslashes", done.stderr)


if __name__ == "__main__":
    unittest.main()
