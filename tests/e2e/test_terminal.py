"""tunelore on a real terminal: tmux at 80x25 on a private server, the screen read back with
its colours. PC colours show as the ANSI ones: blue 1 is ANSI 4, cyan 3 is 6, red 4 is 1,
magenta 5 is 5, light blue 9 is 12, light cyan 11 is 14, light red 12 is 9, yellow 14 is 11, white 15 is 15."""

import fcntl
import os
import shlex
import signal
import termios
import time
import unittest

from e2e_support import ALL_ARCHIVERS, DATA_DOS, SOURCE_DIR, TUNELORE, TerminalCase, text_of

BLUE, RED, MAGENTA, CYAN, LIGHT_BLUE, LIGHT_MAGENTA, LIGHT_CYAN, LIGHT_RED, WHITE = (
    4, 1, 5, 6, 12, 13, 14, 9, 15)


class TerminalTest(TerminalCase):

    def start(self, *words, term=None):
        """Runs tunelore in a fresh 80x25 pane after a line the shell wrote."""
        self.start_script(
            f"cd {shlex.quote(self.host('TL'))}\n"
            f"export TUNELORE_DRIVES={shlex.quote(self.env['TUNELORE_DRIVES'])}\n"
            + (f"export TERM={term}\n" if term else "") +
            "printf '\\033]2;shell title\\007'\n"
            "echo PROMPT\n"
            # The keyboard's signals reach this shell too: it stays to report.
            "trap : INT QUIT\n"
            f"stty -g >{shlex.quote(self.host('stty_before'))}\n"
            "sh -c " + shlex.quote(f"echo $$ >{shlex.quote(self.host('pid'))}; "
                                   f"exec {shlex.quote(TUNELORE)} {' '.join(words)}") + "\n"
            "code=$?\n"
            f"stty -g >{shlex.quote(self.host('stty_after'))}\n"
            "printf 'DONE %s\\n' $code\n"
            "sleep 60\n")

    def pane_echoes(self):
        """Whether the pane's terminal itself echoes what is typed: not while tunelore has it."""
        tty = os.open(self.tmux("display-message", "-p", "#{pane_tty}").strip(),
                      os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        try:
            return bool(termios.tcgetattr(tty)[3] & termios.ECHO)
        finally:
            os.close(tty)

    def find_row(self, rows, start):
        for number, row in enumerate(rows):
            if text_of(row).startswith(start):
                return number
        self.fail(f"no row begins with {start!r}:\n" + "\n".join(text_of(r) for r in rows))

    def assert_colours(self, row, expected):
        """expected: (text, foreground) pieces that make up the row from its first column."""
        column = 0
        for text, fg in expected:
            self.assertEqual(text_of(row[column:column + len(text)]), text)
            self.assertEqual({cell.fg for cell in row[column:column + len(text)] if cell.ch != " "},
                             {fg}, text)
            column += len(text)

    def test_a_dumb_terminal_gets_the_plain_lines(self):
        self.build([{"name": "SONG.MOD", "module": dict(title="a tune", orders=[0], volumes=[64])}])
        self.start("MODS.DIR", "3", term="dumb")
        rows = self.capture_when(lambda rows: any(text_of(r).startswith("DONE") for r in rows))
        shown = [text_of(r).rstrip() for r in rows]
        self.assertIn("DONE 0", shown)
        # The plain output's last line, which a drawn screen never shows.
        self.assertTrue(any(line.startswith("summary: 1 entries (1 written,") for line in shown), shown)

    def test_a_refused_listing_shows_the_reason_under_its_message(self):
        tree = self.build([{"name": "SONG.MOD", "module": dict(title="a tune", orders=[0], volumes=[64])}])
        os.chmod(tree.listing("MODS"), 0o400)
        self.start("MODS.DIR", "2")
        rows = self.capture_when(lambda rows: any(text_of(r).startswith("DONE") for r in rows))
        at = self.find_row(rows, "Error!  C:\\DATA\\MODS.DIR not found.")
        # Broken between words to the window, in the work window's light grey.
        reason = " ".join(text_of(r).rstrip() for r in rows[at + 1:at + 4])
        self.assertTrue(reason.startswith(f"The file exists but is read-only ({tree.listing('MODS')}, owner "), reason)
        self.assertIn("tunelore opens every file for reading and writing.", reason)
        for row in rows[at + 1:at + 3]:
            self.assertLessEqual(len(text_of(row).rstrip()), 79)
            self.assertEqual({cell.fg for cell in row if cell.ch != " "}, {7})

    def test_usage_text_in_its_colours_stays_after_the_end(self):
        self.start()
        rows = self.capture_when(lambda rows: any(text_of(r).startswith("DONE") for r in rows))
        prompt = self.find_row(rows, "PROMPT")
        shown = [text_of(r).rstrip() for r in rows[prompt + 1:prompt + 13]]
        self.assertEqual(shown, [
            "", "Format for Tunelore v1.0", "", "TUNELORE.EXE <.DIR file> <Process mode>", "",
            "Where <.DIR file> is the name of the file directory .DIR file you",
            "wish to process.  (With or without the .DIR extension.)", "",
            "Where <Process mode> is an integer 1-4, controlling how the MOD files",
            "will be processed.  See TUNELORE.DOC for more info.", "", "DONE 0"])
        self.assert_colours(rows[prompt + 2], [("Format for", CYAN), (" Tunelore", LIGHT_BLUE),
                                               (" v1.0", WHITE)])
        self.assert_colours(rows[prompt + 4], [("TUNELORE.EXE", LIGHT_BLUE),
                                               (" <.DIR file> <Process mode>", LIGHT_CYAN)])
        self.assert_colours(rows[prompt + 7], [("wish to process.", LIGHT_BLUE)])
        self.assert_colours(rows[prompt + 10], [("will be processed.  See", LIGHT_BLUE),
                                                (" TUNELORE.DOC", WHITE),
                                                (" for more info.", LIGHT_BLUE)])

    def test_backup_screen_status_bar_and_farewell(self):
        # PICS.ZIP holds no module: its adapter writes a message on the terminal, and the
        # screen must be whole again behind it.
        self.build([{"name": "PICS.ZIP", "archive": {"members": [("TITLE.GIF", "GIF89a")]}},
                    {"name": "NOTES.TXT", "content": "text"},
                    {"name": "SONG.MOD", "module": {"title": "on a terminal"}}],
                   config=ALL_ARCHIVERS)
        self.start("MODS.DIR", "2")

        rows = self.capture_when(
            lambda rows: any(text_of(r).startswith("Don't you feel") for r in rows))
        self.assertEqual([text_of(r).rstrip() for r in rows[:11]], [
            "", "First let's back up your data FOR you ...", "",
            f"Copying {DATA_DOS}MODS.DIR to C:\\TL\\backup\\MODS.DIR ...", "Beginning o Done!", "",
            f"Copying {DATA_DOS}EXTENDED.DAT to C:\\TL\\backup\\EXTENDED.DAT ...",
            "Beginning  Done!", "", "Don't you feel better now?", ""])
        self.assert_colours(rows[1], [("First let's back up your data", MAGENTA),
                                      (" FOR", LIGHT_MAGENTA), (" you ...", MAGENTA)])
        self.assert_colours(rows[3], [("Copying", CYAN), (f" {DATA_DOS}MODS.DIR", LIGHT_CYAN),
                                      (" to", CYAN)])
        self.assert_colours(rows[4], [("Beginning ", LIGHT_BLUE), ("o", BLUE),
                                      (" Done!", LIGHT_RED)])

        rows = self.capture_when(
            lambda rows: any(text_of(r).startswith("support it.") for r in rows))
        bar = rows[0]
        self.assertEqual(len(bar), 80)
        self.assertEqual(text_of(bar).rstrip(), " Now processing NOTES   .TXT ...  Please wait ...")
        self.assertEqual({cell.bg for cell in bar[:79]}, {BLUE})
        self.assertNotEqual(bar[79].bg, BLUE, "column 80 is not part of the status line")
        self.assert_colours(bar, [(" Now processing", WHITE), (" NOTES   .TXT", LIGHT_CYAN),
                                  (" ...  ", WHITE), ("Please wait ...", LIGHT_RED)])
        self.assertEqual([text_of(r).rstrip() for r in rows[1:25]], [
            "", "Cannot process NOTES   .TXT.",
            "Either it is not a Tunelore supported archive, or you do not", "support it."]
            + [""] * 20)
        self.assert_colours(rows[2], [("Cannot process ", RED), ("NOTES   .TXT", LIGHT_RED),
                                      (".", RED)])
        self.assert_colours(rows[3], [("Either it is not", CYAN)])
        self.assert_colours(rows[4], [("support it.", CYAN)])
        self.assertLessEqual({cell.bg for row in rows[1:25] for cell in row}, {-1, 0},
                             "the work window has a black background")

        # The farewell as the console left it, and the shell's next line right below "Back to
        # DOS ...": nothing scrolled on a 25-row terminal.
        rows = self.capture_when(lambda rows: any(text_of(r).startswith("DONE") for r in rows))
        shown = [text_of(r).rstrip() for r in rows]
        self.assertEqual(shown[:6], [
            "", "Thank you for using Tunelore v1.0 by QUORLINE Software.", "", "Back to DOS ...",
            "DONE 0", ""])
        thanks = 1
        self.assert_colours(rows[thanks], [("Thank you for using", LIGHT_BLUE),
                                      (" Tunelore", LIGHT_CYAN), (" v1.0", WHITE),
                                      (" by QUOR", LIGHT_BLUE), ("LINE", BLUE),
                                      (" Software.", LIGHT_CYAN)])
        self.assert_colours(rows[thanks + 2], [("Back to DOS ...", CYAN)])

    def test_all_formats_says_what_is_not_a_module_in_its_colours(self):
        # A real S3M is described; a text file under a module name is shown for a second.
        with open(os.path.join(SOURCE_DIR, "tests", "fixtures", "modules", "gd-giirm.s3m"), "rb") as f:
            s3m = f.read()
        self.build([{"name": "GOOSE.S3M", "content": s3m},
                    {"name": "FAKE.IT", "content": "just text\r\n" * 40}])
        self.start("--all-formats", "MODS.DIR", "3")
        rows = self.capture_when(
            lambda rows: any("is not a module." in text_of(r) for r in rows))
        self.assertEqual(text_of(rows[0]).rstrip(), " Now processing FAKE    .IT ...  Please wait ...")
        self.assert_colours(rows[1], [("C:\\FILES\\MODS\\FAKE.IT", LIGHT_RED),
                                      (" is not a module.", RED)])
        rows = self.capture_when(lambda rows: any(text_of(r).startswith("DONE") for r in rows))
        self.assertIn("DONE 0", [text_of(r).rstrip() for r in rows])
        with open(self.host("DATA", "MODS.DIR"), "rb") as f:
            listing = f.read()
        self.assertEqual(listing[14:14 + listing[13]],
                         b'"Goose in Israel" - S3M, Length 9.  24 samples.')

    def test_files_of_no_layout_stop_with_what_was_seen(self):
        # 148-byte listing records beside an EXTENDED.DAT of four-line records.
        tree = self.build([{"name": "SONG.MOD", "description": "x", "module": {"title": "t"}}],
                          extended=[["one"]] * 3, layout=148)
        with open(tree.extended_path, "wb") as f:
            f.write(bytes(3 * 204))
        self.start("MODS.DIR", "2")
        rows = self.capture_when(lambda rows: any(text_of(r).startswith("DONE") for r in rows))
        prompt = self.find_row(rows, "PROMPT")
        shown = [text_of(r).rstrip() for r in rows[prompt + 1:prompt + 8]]
        self.assertEqual(shown, [
            f"Error!  The record layout of {DATA_DOS}MODS.DIR and {DATA_DOS}EXTENDED.DAT is not",
            "clear:",
            "EXTENDED.DAT holds 612 bytes, whole records of 204 bytes (four lines) and not",
            "of 459 (nine lines), but 148-byte listing records go with nine lines.",
            "Nothing has been changed.",
            "TUNELORE_EXTENDED_LINES=4 or 9 sets the EXTENDED.DAT layout.",
            "DONE 1"])
        self.assert_colours(rows[prompt + 1], [("Error!", LIGHT_RED), ("  The record layout of", RED),
                                               (f" {DATA_DOS}MODS.DIR", LIGHT_RED), (" and", RED)])
        self.assert_colours(rows[prompt + 6], [("TUNELORE_EXTENDED_LINES", LIGHT_RED),
                                               ("=4 or 9 sets the EXTENDED.DAT layout.", RED)])
        self.assertEqual(os.listdir(self.host("TL", "backup")), [])

    def test_title_shows_the_progress_and_typed_keys_end_pauses_without_showing(self):
        # Twelve entries that cannot be processed: with the backup's two, fourteen pauses of
        # a second each, unless the key ends them.
        self.build([{"name": f"NOTE{n:02}.TXT", "content": "text"} for n in range(12)])
        for key in ("Space", "Enter", "Escape"):
            with self.subTest(key=key):
                self.start("MODS.DIR", "1")
                started = time.monotonic()
                # Keys are typed only once tunelore has the terminal, and a screen counts only
                # while it still has it: before and after, the terminal echoes them itself.
                while self.pane_echoes():
                    self.assertLess(time.monotonic() - started, 12, "the terminal is not taken")
                    time.sleep(0.01)
                titles = set()
                shown = False
                while time.monotonic() - started < 12:
                    titles.add(self.tmux("display-message", "-p", "#{pane_title}").strip())
                    rows = [text_of(r).rstrip() for r in self.capture_when(lambda rows: True)]
                    taken = not self.pane_echoes()
                    if taken:
                        self.assertFalse(any("zq" in row for row in rows), "typed keys are echoed")
                    if any(row.startswith("DONE") for row in rows):
                        shown = True
                        break
                    if taken:
                        self.tmux("send-keys", "-l", "zq")
                        self.tmux("send-keys", key)
                    time.sleep(0.05)
                self.assertTrue(shown, "the pauses did not end early")
                self.assertIn("DONE 0", rows)
                self.assertIn("tunelore MODS.DIR 12/12", titles)
                self.assertTrue({f"tunelore MODS.DIR {n}/12" for n in range(1, 12)} & titles)
                self.assertEqual(self.tmux("display-message", "-p", "#{pane_title}").strip(),
                                 "shell title", "the title is not put back")
                self.stop_server()

    def test_second_run_on_the_data_directory_waits_and_says_so(self):
        tree = self.build([{"name": "SONG.MOD", "module": {"title": "waited for"}}])
        with open(tree.extended_path, "rb") as held:
            fcntl.flock(held, fcntl.LOCK_EX)  # another run holds the BBS
            self.start("MODS.DIR", "2")
            # The note's second row too: the screen may be read between its two rows.
            rows = self.capture_when(
                lambda rows: any(text_of(r).startswith("Waiting:") and i + 1 < len(rows)
                                 and text_of(rows[i + 1]).startswith("ends.")
                                 for i, r in enumerate(rows)))
            waiting = self.find_row(rows, "Waiting:")
            # Broken between words, in the cyan of the notes.
            self.assertEqual([text_of(rows[waiting]).rstrip(), text_of(rows[waiting + 1]).rstrip()],
                             [f"Waiting: another run is using {DATA_DOS}EXTENDED.DAT; "
                              "this one goes on when it", "ends."])
            self.assert_colours(rows[waiting], [("Waiting:", LIGHT_CYAN), (" another run is using", CYAN),
                                                (f" {DATA_DOS}EXTENDED.DAT", LIGHT_CYAN),
                                                ("; this one goes on when it", CYAN)])
            time.sleep(0.3)
            self.assertEqual(os.listdir(self.host("TL", "backup")), [], "nothing done yet")
        # Let go: the run goes on to its end.
        rows = self.capture_when(lambda rows: any(text_of(r).startswith("DONE") for r in rows),
                                 history=30)
        self.assertIn("DONE 0", [text_of(r).rstrip() for r in rows])
        self.assertEqual(sorted(os.listdir(self.host("TL", "backup"))), ["EXTENDED.DAT", "MODS.DIR"])

    def test_a_signal_leaves_the_terminal_and_its_title_as_they_were(self):
        # Fourteen pauses of a second: the run is still going when the signal comes.
        self.build([{"name": f"NOTE{n:02}.TXT", "content": "text"} for n in range(12)])
        for how in ("C-\\", signal.SIGHUP, signal.SIGINT, signal.SIGTERM):
            with self.subTest(how=how):
                for name in ("pid", "stty_before", "stty_after"):
                    if os.path.exists(self.host(name)):
                        os.remove(self.host(name))
                self.start("MODS.DIR", "1")
                deadline = time.monotonic() + 15
                while not self.tmux("display-message", "-p", "#{pane_title}").startswith("tunelore"):
                    self.assertLess(time.monotonic(), deadline, "the run did not start")
                    time.sleep(0.05)
                if how == "C-\\":
                    self.tmux("send-keys", how)
                    number = signal.SIGQUIT
                else:
                    with open(self.host("pid")) as f:
                        os.kill(int(f.read()), how)
                    number = how
                rows = self.capture_when(lambda rows: any(text_of(r).startswith("DONE") for r in rows))
                self.assertIn(f"DONE {128 + number}", [text_of(r).rstrip() for r in rows])
                with open(self.host("stty_before")) as before, open(self.host("stty_after")) as after:
                    self.assertEqual(after.read(), before.read(), "the terminal's mode is not restored")
                self.assertEqual(self.tmux("display-message", "-p", "#{pane_title}").strip(),
                                 "shell title")
                self.stop_server()

    def test_archiver_failures_stand_in_the_work_window(self):
        self.build([{"name": "BAD.ZIP", "content": b"PK\x03\x04 not really a zip"},
                    {"name": "SONG.ARJ", "content": b"no archive"}],
                   config={"pkunzip": "D:\\", "arj": "C:\\NOWHERE\\", "lharc": ""})
        self.start("MODS.DIR", "2")

        rows = self.capture_when(
            lambda rows: any("ended with exit code" in text_of(r) for r in rows))
        self.assertTrue(text_of(rows[0]).startswith(" Now processing BAD     .ZIP"))
        shown = [text_of(r).rstrip() for r in rows[1:25]]
        self.assertEqual(shown[0], "")
        self.assertTrue(shown[1].startswith("PKUNZIP.EXE: C:\\FILES\\MODS\\BAD.ZIP: not a ZIP"),
                        shown[1])
        self.assertEqual(shown[2], "D:\\PKUNZIP.EXE ended with exit code 1.")
        self.assert_colours(rows[3], [("D:\\PKUNZIP.EXE", LIGHT_RED),
                                      (" ended with exit code ", RED), ("1", LIGHT_RED),
                                      (".", RED)])

        rows = self.capture_when(lambda rows: any("Cannot run" in text_of(r) for r in rows))
        self.assertTrue(text_of(rows[0]).startswith(" Now processing SONG    .ARJ"))
        self.assertEqual([text_of(r).rstrip() for r in rows[1:4]],
                         ["", "Cannot run C:\\NOWHERE\\ARJ.EXE (file not found).", ""])
        self.assert_colours(rows[2], [("Cannot run ", RED), ("C:\\NOWHERE\\ARJ.EXE", LIGHT_RED),
                                      (" (file not found).", RED)])

        rows = self.capture_when(lambda rows: any(text_of(r).startswith("DONE") for r in rows),
                                 history=30)
        self.assertIn("DONE 110", [text_of(r).rstrip() for r in rows])


if __name__ == "__main__":
    unittest.main()
