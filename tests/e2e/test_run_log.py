"""The run log and the plain output's summary: one line per entry with what became of it,
the summary at the end, the TUNELORE_LOG setting, and plain lines that are never broken."""

import os
import re
import shlex
import signal
import unittest

from e2e_support import TUNELORE, BbsTestCase, TerminalCase, bbsfix, read_file, text_of
from test_fake_archiver import FAKE_CONFIG, WAITER, install_fake
from test_whole_run import MIXED, module

LINE = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d (.*)$")

# MIXED, then an archive its archiver cannot read and a module file that is gone: every
# outcome once at least. The missing module ends the run there, as an orderly stop.
ENTRIES = MIXED + [{"name": "BROKEN.ZIP", "content": "PK\x03\x04 not really a zip"},
                   {"name": "GONE.MOD", "missing": True},
                   {"name": "NEVER.MOD", **module("after the stop")}]

DESCRIPTION = "written: description"
LINE_1 = "written: extended line 1"
NOT_ARCHIVE = "cannot process: not a module nor a ZIP, ARJ or LZH archive"
# The outcome of every entry in process modes 1 and 2, by record index.
OUTCOMES = {
    1: [DESCRIPTION, LINE_1, "written: extended line 2",
        "unchanged: every extended line holds another text", LINE_1, DESCRIPTION, LINE_1,
        DESCRIPTION, LINE_1, DESCRIPTION, DESCRIPTION, DESCRIPTION, "no module in the archive",
        "no module in the archive", NOT_ARCHIVE, NOT_ARCHIVE, NOT_ARCHIVE,
        "not a MOD module: C:\\FILES\\MODS\\XM.MOD", DESCRIPTION, LINE_1],
    2: [DESCRIPTION, LINE_1, "written: extended line 2", "written: extended line 4",
        "unchanged: the description is the summary", DESCRIPTION, LINE_1, DESCRIPTION, LINE_1,
        DESCRIPTION, DESCRIPTION, DESCRIPTION, "no module in the archive",
        "no module in the archive", NOT_ARCHIVE, NOT_ARCHIVE, NOT_ARCHIVE,
        "not a MOD module: C:\\FILES\\MODS\\XM.MOD", DESCRIPTION, LINE_1],
}
NAMES = ["PLAIN.MOD", "OTHER.MOD", "OLDEXT.MOD", "FULL.MOD", "SAME.MOD", "OLDTUNE.MOD",
         "PACK.ZIP", "SPACE.ARJ", "RETRO.LZH", "TWO.ZIP", "LOWER.ZIP", "NESTED.ARJ", "PICS.ARJ",
         "NOMOD.LZH", "TUNES.RAR", "song.mod", "AB", "XM.MOD", "BLANKS.MOD", "LAST.MOD",
         "BROKEN.ZIP", "GONE.MOD"]


def log_lines(path):
    """The log's lines without their time stamps."""
    lines = []
    for line in read_file(path).decode("utf-8").split("\n")[:-1]:
        match = LINE.match(line)
        assert match, line
        lines.append(match.group(1))
    return lines


class RunLogTest(BbsTestCase):

    def test_every_outcome_of_a_mixed_listing_in_the_log_and_the_summary(self):
        for mode in (1, 2):
            with self.subTest(mode=mode):
                self.setUp()
                self.build(ENTRIES, extended=[["An old description"]])
                result = self.run_tunelore("MODS.DIR", str(mode))
                self.assertEqual(result.code, 1, result.stderr)

                lines = log_lines(self.host("TL", "TUNELORE.LOG"))
                self.assertEqual(len(lines), len(NAMES) + 2)
                broken = lines[20]
                self.assertRegex(broken, r"^C:\\DATA\\MODS.DIR 20 BROKEN.ZIP archiver failed: "
                                         r"PKUNZIP.EXE ended with exit code [1-9]\d*: "
                                         r"PKUNZIP.EXE: C:\\FILES\\MODS\\BROKEN.ZIP: ")
                expected = [f"C:\\DATA\\MODS.DIR {i} {name} {outcome}"
                            for i, (name, outcome) in enumerate(zip(NAMES, OUTCOMES[mode]))]
                expected += [broken, "C:\\DATA\\MODS.DIR 21 GONE.MOD not found: "
                                     "C:\\FILES\\MODS\\GONE.MOD",
                             "C:\\DATA\\MODS.DIR stopped: C:\\FILES\\MODS\\GONE.MOD not found!"]
                self.assertEqual(lines[:-1], expected)
                summary = re.escape(
                    "summary: 22 entries (13 written, 1 unchanged, 1 not a "
                    "MOD module, 0 not a module, 2 no module in the archive, 1 archiver failed, 3 cannot process, "
                    "1 not found, 0 stopped), ") + r"\d+\.\d s, exit code 1$"
                self.assertRegex(lines[-1], "^" + summary)
                # The plain output ends with the same summary, and stops where the log does.
                self.assertRegex(result.summary, "^" + summary)
                self.assertEqual(result.lines[-1], "C:\\FILES\\MODS\\GONE.MOD not found! ")

    def test_a_run_that_changes_no_byte_logs_unchanged_in_every_mode(self):
        # Runs of each mode until one changes nothing (mode 2 fills one extended line a run).
        # That last run's log says unchanged for every entry, and why.
        entries = [{"name": "EMPTY.MOD", **module("empty before")},
                   {"name": "OTHER.MOD", "description": "Uploaded by a caller", **module("other text")},
                   {"name": "FULL.MOD", "description": "Four lines", "extended": ["one", "two", "three", "four"],
                    **module("full up")}]
        why = {
            1: ["extended line 1 holds the summary", "extended line 1 holds the summary",
                "every extended line holds another text"],
            2: ["the description is the summary", "extended line 4 holds the summary already",
                "extended line 4 holds the summary already"],
            3: ["the description is the summary"] * 3,
            4: ["the extended lines are the four labelled lines"] * 3,
        }
        runs_before = {1: 2, 2: 4, 3: 1, 4: 1}
        for mode in (1, 2, 3, 4):
            with self.subTest(mode=mode):
                self.setUp()
                self.build(entries)
                for _ in range(runs_before[mode]):
                    self.assertEqual(self.run_tunelore("MODS.DIR", str(mode)).code, 0)
                listing, extended = (read_file(self.host("DATA", name)) for name in ("MODS.DIR", "EXTENDED.DAT"))
                os.remove(self.host("TL", "TUNELORE.LOG"))
                result = self.run_tunelore("MODS.DIR", str(mode))
                self.assertEqual(result.code, 0, result.stderr)
                self.assertEqual(read_file(self.host("DATA", "MODS.DIR")), listing)
                self.assertEqual(read_file(self.host("DATA", "EXTENDED.DAT")), extended)
                self.assertEqual(log_lines(self.host("TL", "TUNELORE.LOG"))[:-1],
                                 [f"C:\\DATA\\MODS.DIR {i} {name} unchanged: {reason}"
                                  for i, (name, reason) in enumerate(zip(["EMPTY.MOD", "OTHER.MOD", "FULL.MOD"],
                                                                         why[mode]))])
                self.assertIn("(0 written, 3 unchanged,", result.summary)

    def test_the_setting_names_the_file_or_turns_the_log_off(self):
        entries = [{"name": "SONG.MOD", **module("one tune")}]
        os.makedirs(os.path.join(self.root, "LOGS"))
        for setting, where in [(None, "TL/TUNELORE.LOG"), ("", "TL/TUNELORE.LOG"),
                               ("off", None), ("OFF", None),
                               ("C:\\LOGS\\NIGHTLY.LOG", "LOGS/NIGHTLY.LOG"),
                               ("..\\LOGS\\REL.LOG", "LOGS/REL.LOG")]:
            with self.subTest(setting=setting):
                for name in ("TL/TUNELORE.LOG", "LOGS/NIGHTLY.LOG", "LOGS/REL.LOG"):
                    if os.path.exists(self.host(name)):
                        os.remove(self.host(name))
                self.build(entries)
                self.env.pop("TUNELORE_LOG", None)
                if setting is not None:
                    self.env["TUNELORE_LOG"] = setting
                # The second run finds the summary there already.
                for counts in (r"1 written, 0 unchanged", r"0 written, 1 unchanged"):
                    result = self.run_tunelore("MODS.DIR", "3")
                    self.assertEqual(result.code, 0, result.stderr)
                    self.assertRegex(result.summary, r"^summary: 1 entries \(" + counts + ", ")
                logs = [n for n in ("TL/TUNELORE.LOG", "LOGS/NIGHTLY.LOG", "LOGS/REL.LOG")
                        if os.path.exists(self.host(n))]
                self.assertEqual(logs, [where] if where else [])
                if where:
                    lines = log_lines(self.host(where))
                    self.assertEqual([line.split(" ", 1)[1] for line in lines[0::2]],
                                     ["0 SONG.MOD written: description",
                                      "0 SONG.MOD unchanged: the description is the summary"])
                    self.assertEqual(len(lines), 4, "each run appends its line and summary")

    def test_a_log_that_cannot_be_written_stops_the_run(self):
        entries = [{"name": "SONG.MOD", **module("one tune")},
                   {"name": "PACK.ZIP", "archive": {"members": [("A.MOD", module("packed"))]}}]
        # A device is no log: refused when it is opened (access denied), before the backup.
        # A device has a second line: what it is, and what tunelore needs.
        device = ("It is no ordinary file (/dev/full, owner root, mode 666): tunelore needs a "
                  "file of that name.")
        for setting, code, touched, second in [("C:\\NOWHERE\\RUN.LOG", 3, False, []),
                                               ("E:\\FULL", 5, False, [device])]:
            with self.subTest(setting=setting):
                self.setUp()
                self.env["TUNELORE_DRIVES"] += ";E=/dev"  # E:\FULL is the disk that is always full
                tree = self.build(entries)
                listing_before = read_file(tree.listing("MODS"))
                self.env["TUNELORE_LOG"] = setting
                result = self.run_tunelore("MODS.DIR", "3")
                self.assertEqual(result.code, code, result.lines)
                self.assertIn(setting, result.stderr)
                self.assertEqual(result.stderr.splitlines()[1:], second, "one report")
                after = bbsfix.read_dir(tree.listing("MODS"))
                if touched:
                    # The first write comes before the archiver runs: the entry before it
                    # is described, the archive is not.
                    self.assertNotEqual(after[0].description, "")
                    self.assertEqual(after[1].description, "")
                else:
                    self.assertEqual(read_file(tree.listing("MODS")), listing_before)
                    self.assertFalse(os.path.exists(self.host("TL", "backup")))

    def test_plain_lines_are_never_broken_at_the_window_width(self):
        # A start directory deep enough that the backup's lines pass 80 columns.
        start = "TL/SYSOPS/NIGHTLY/TUNELORE/WORKING/DIRECTRY"
        tree = bbsfix.build(self.root, {
            "areas": [{"name": "Music", "base": "MODS", "dir": "FILES/MODS",
                       "area_dir": "C:\\FILES\\MODS\\",
                       "entries": [{"name": "SONG.MOD", **module("one tune")}]}],
            "extended": [], "config": {"data": "C:\\DATA\\"}, "start": start})
        del tree
        result = self.run_tunelore("MODS.DIR", "2", cwd=self.host(start))
        self.assertEqual(result.code, 0, result.lines)
        backup = "C:\\" + start.replace("/", "\\") + "\\backup\\EXTENDED.DAT"
        copying = f"Copying C:\\DATA\\EXTENDED.DAT to {backup} ... "
        self.assertGreater(len(copying), 80)
        self.assertIn(copying, result.lines)


    def test_lines_before_an_archiver_are_on_disk_while_it_runs_and_survive_a_kill(self):
        started, release = self.host("started"), self.host("release")
        install_fake(self.host("FAKE"), WAITER.format(started=started, release=release))
        entries = [{"name": f"S{i}.MOD", **module(f"tune {i}")} for i in range(3)]
        self.build(entries + [{"name": "SLOW.ZIP", "missing": True}], config=FAKE_CONFIG)
        run = self.start_tunelore("MODS.DIR", "3")
        self.wait_for_file(started, "the archiver never ran")
        expected = [f"C:\\DATA\\MODS.DIR {i} S{i}.MOD written: description" for i in range(3)]
        self.assertEqual(log_lines(self.host("TL", "TUNELORE.LOG")), expected)
        run.send_signal(signal.SIGKILL)
        run.wait(timeout=10)
        self.assertEqual(log_lines(self.host("TL", "TUNELORE.LOG")), expected)

    def test_an_end_signal_leaves_a_stopped_line(self):
        for signal_number, name in [(signal.SIGTERM, "SIGTERM"), (signal.SIGINT, "SIGINT (Ctrl+C)")]:
            with self.subTest(signal=name):
                self.setUp()
                started, release = self.host("started"), self.host("release")
                install_fake(self.host("FAKE"), WAITER.format(started=started, release=release))
                entries = [{"name": "S0.MOD", **module("tune 0")}]
                self.build(entries + [{"name": "SLOW.ZIP", "missing": True}], config=FAKE_CONFIG)
                run = self.start_tunelore("MODS.DIR", "3")
                self.wait_for_file(started, "the archiver never ran")
                run.send_signal(signal_number)
                self.assertEqual(run.wait(timeout=10), -signal_number)
                self.assertEqual(log_lines(self.host("TL", "TUNELORE.LOG")),
                                 ["C:\\DATA\\MODS.DIR 0 S0.MOD written: description",
                                  f"C:\\DATA\\MODS.DIR stopped: ended by signal {name}"])


class TerminalRunLogTest(TerminalCase):
    """On an 80x25 terminal in tmux: the screen shows only what it always showed, the log is
    written all the same, and --help prints its text without taking the screen."""

    def run_in_tmux(self, *words):
        self.start_script(f"cd {shlex.quote(self.host('TL'))}\n"
                          f"export TUNELORE_DRIVES={shlex.quote(self.env['TUNELORE_DRIVES'])}\n"
                          "echo PROMPT\n"
                          f"{shlex.quote(TUNELORE)} {' '.join(words)}\n"
                          "printf 'DONE %s\\n' $?\nsleep 60\n")
        rows = self.capture_when(lambda rows: any("DONE" in text_of(r) for r in rows), history=100)
        return [text_of(r).rstrip() for r in rows]

    def test_a_run_on_a_terminal_logs_and_shows_no_summary(self):
        self.build([{"name": "SONG.MOD", **module("on a terminal")}])
        rows = self.run_in_tmux("MODS.DIR", "3")
        self.assertIn("DONE 0", rows)
        self.assertIn("Back to DOS ...", rows)
        self.assertFalse([r for r in rows if "summary:" in r], "the screen keeps to its own lines")
        lines = log_lines(self.host("TL", "TUNELORE.LOG"))
        self.assertEqual(lines[0], "C:\\DATA\\MODS.DIR 0 SONG.MOD written: description")
        self.assertRegex(lines[1], r"^summary: 1 entries \(1 written, .*exit code 0$")

    def test_help_is_plain_text_below_the_prompt(self):
        os.makedirs(self.host("TL"))
        rows = self.run_in_tmux("--help")
        prompt = rows.index("PROMPT")
        self.assertEqual(rows[prompt + 1], "Usage: tunelore [--all-formats] LISTING MODE")
        self.assertIn("DONE 0", rows)
        self.assertEqual(os.listdir(self.host("TL")), [], "nothing read or made")


if __name__ == "__main__":
    unittest.main()
