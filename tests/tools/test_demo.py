"""`make demo` as a newcomer runs it on an 80x25 terminal: tools/make_demo.sh on a pseudo
terminal of that size, Enter typed at each of its prompts once the prompt is there; every line
of every prompt fits the 80 columns, and the demo ends with exit code 0."""

import fcntl
import os
import pty
import re
import shutil
import struct
import tempfile
import termios
import unittest

SOURCE_DIR = os.environ["TUNELORE_SOURCE_DIR"]
BIN_DIR = os.environ["TUNELORE_BIN_DIR"]
PROMPT = b"(press Enter) "
# Colour, cursor and title sequences, and the other escapes a terminal takes.
ESCAPES = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b\][^\x07\x1b]*(\x07|\x1b\\)|\x1b[()][0-9A-Za-z]|\x1b[=>78]")


class DemoTest(unittest.TestCase):

    def test_every_prompt_fits_80_columns(self):
        build = tempfile.mkdtemp(prefix="tl-demo-")
        self.addCleanup(shutil.rmtree, build, ignore_errors=True)
        os.symlink(BIN_DIR, os.path.join(build, "bin"))
        pid, terminal = pty.fork()
        if pid == 0:
            os.execv("/bin/bash", ["bash", os.path.join(SOURCE_DIR, "tools", "make_demo.sh"), build])
        fcntl.ioctl(terminal, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        output, prompts = b"", []
        while True:
            try:
                chunk = os.read(terminal, 65536)
            except OSError:  # the demo ended and closed the terminal
                break
            if not chunk:
                break
            output += chunk
            # Each prompt once: its lines from the "Next: ..." or "tunelore has ended." that
            # begins it, up to "(press Enter) ".
            shown = ESCAPES.sub(b"", output).replace(b"\r", b"")
            while shown.count(PROMPT) > len(prompts):
                at = [m.start() for m in re.finditer(re.escape(PROMPT), shown)][len(prompts)]
                start = max(shown.rfind(b"Next: ", 0, at), shown.rfind(b"tunelore has ended.", 0, at))
                prompts.append(shown[start:at + len(PROMPT)].decode("utf-8", "replace"))
                os.write(terminal, b"\r")
        _, status = os.waitpid(pid, 0)
        self.assertEqual(os.waitstatus_to_exitcode(status), 0, ESCAPES.sub(b"", output[-2000:]).decode("utf-8", "replace"))
        self.assertGreaterEqual(len(prompts), 8, prompts)
        for prompt in prompts:
            for line in prompt.split("\n"):
                self.assertLessEqual(len(line), 80, repr(line))


if __name__ == "__main__":
    unittest.main()
