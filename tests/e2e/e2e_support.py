"""What the end-to-end tests share: BBS trees under a private drive C:, runs of the built
tunelore, and the helpers that turn hand-written expectations into the lines a run shows and
the bytes it writes.

Drive C: is the test's own folder and D: the folder of the built programs, so every DOS path
stays short: the data folder is C:\\DATA\\, the music area C:\\FILES\\MODS\\, the start
directory C:\\TL, and the archiver adapters are D:\\PKUNZIP.EXE and so on.
"""

import itertools
import json
import os
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

SOURCE_DIR = os.environ.get("TUNELORE_SOURCE_DIR") or os.path.abspath(
    os.path.join(os.path.dirname(__file__), "..", ".."))
BIN_DIR = os.environ.get("TUNELORE_BIN_DIR") or os.path.join(SOURCE_DIR, "build", "bin")
TUNELORE = os.path.join(BIN_DIR, "tunelore")

sys.path.insert(0, os.path.join(SOURCE_DIR, "tests", "fixtures"))
import bbsfix  # noqa: E402

DATA_DOS = "C:\\DATA\\"
AREA_DOS = "C:\\FILES\\MODS\\"
START_DOS = "C:\\TL"
TEMP_DOS = START_DOS + "\\temp"
BACKUP_DOS = START_DOS + "\\backup"
ADAPTERS_DOS = "D:\\"
ALL_ARCHIVERS = {"pkunzip": ADAPTERS_DOS, "arj": ADAPTERS_DOS, "lharc": ADAPTERS_DOS}

DIR_SIZE = bbsfix.DIR_RECORD_SIZE
EXT_SIZE = bbsfix.EXTENDED_RECORD_SIZE


class RunResult:
    def __init__(self, code, output, stderr):
        self.code = code
        self.output = output
        self.lines = output.split("\n")
        if self.lines and self.lines[-1] == "":
            self.lines.pop()
        # A run that read its configuration ends its plain output with the summary line.
        self.summary = None
        if self.lines and self.lines[-1].startswith("summary: "):
            self.summary = self.lines.pop()
        self.stderr = stderr


class BbsTestCase(unittest.TestCase):
    """Each test owns a folder that is drive C:."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="tl-e2e-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.env = dict(os.environ, TUNELORE_DRIVES=f"C={self.root};D={BIN_DIR}")

    def build(self, entries, *, extended=(), config=ALL_ARCHIVERS, more_areas=(), layout=146,
              lines=4):
        """A tree with a GENERAL area (first in FBASES.DAT) and the MODS area of entries, in
        the record layouts given (listing record size, extended lines)."""
        config = dict(config, data=DATA_DOS)
        areas = [{"name": "General files", "base": "GENERAL", "area_dir": "C:\\FILES\\GEN\\",
                  "dir": "FILES/GEN", "entries": []},
                 {"name": "Music modules", "base": "MODS", "dir": "FILES/MODS",
                  "area_dir": AREA_DOS, "entries": entries}]
        areas.extend(more_areas)
        return bbsfix.build(self.root, {"areas": areas, "extended": list(extended),
                                        "config": config, "start": "TL", "layout": layout,
                                        "lines": lines})

    def host(self, *parts):
        return os.path.join(self.root, *parts)

    def temp_host(self):
        return self.host("TL", "temp")

    def run_tunelore(self, *words, timeout=60, cwd=None):
        with tempfile.TemporaryFile() as out:
            done = subprocess.run([TUNELORE, *words], cwd=cwd or self.host("TL"), env=self.env,
                                  stdin=subprocess.DEVNULL, stdout=out,
                                  stderr=subprocess.PIPE, timeout=timeout)
            out.seek(0)
            output = out.read().decode("utf-8")
        return RunResult(done.returncode, output, done.stderr.decode("utf-8", "replace"))

    def start_tunelore(self, *words):
        """tunelore going on in the background; killed when the test ends."""
        run = subprocess.Popen([TUNELORE, *words], cwd=self.host("TL"), env=self.env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        self.addCleanup(run.kill)
        return run

    def wait_for_file(self, path, message, still_running=None):
        """Up to 20 s for path to appear; still_running, when given, must not end meanwhile."""
        deadline = time.monotonic() + 20
        while not os.path.exists(path) and time.monotonic() < deadline:
            if still_running is not None:
                self.assertIsNone(still_running.poll(), message)
            time.sleep(0.01)
        self.assertTrue(os.path.exists(path), message)


# ---- A real terminal -------------------------------------------------------------------

# The pane as the C++ tests read it: one parser of tmux's output for every test.
TMUX_CAPTURE = os.path.join(BIN_DIR, "tmux_capture")
_servers = itertools.count()


class Cell:
    __slots__ = ("ch", "fg", "bg")

    def __init__(self, ch, fg, bg):
        self.ch, self.fg, self.bg = ch, fg, bg


def text_of(row):
    return "".join(cell.ch for cell in row)


@unittest.skipUnless(shutil.which("tmux"), "tmux is not installed")
class TerminalCase(BbsTestCase):
    """A shell script on an 80x25 terminal: tmux on a private server that the test kills,
    its socket removed, the pane read back cell by cell with its colours."""

    def start_script(self, script_text):
        self.server = f"e2e-{os.getpid()}-{next(_servers)}"
        script = self.host("run.sh")
        with open(script, "w") as f:
            f.write(script_text)
        self.tmux("-f", "/dev/null", "new-session", "-d", "-x", "80", "-y", "25", f"sh {shlex.quote(script)}")
        self.addCleanup(self.stop_server)

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.server, *args], env=self.env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, check=True).stdout.decode("utf-8")

    def stop_server(self):
        socket = subprocess.run(["tmux", "-L", self.server, "display-message", "-p",
                                 "#{socket_path}"], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL).stdout.decode().strip()
        subprocess.run(["tmux", "-L", self.server, "kill-server"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        if socket and os.path.exists(socket):
            os.remove(socket)

    def capture_when(self, seen, history=0, timeout=120):
        """The visible pane, with some lines of history above it, once seen(rows) holds; the
        timeout only keeps a broken run from hanging the test, so it is long."""
        deadline = time.monotonic() + timeout
        while True:
            capture = subprocess.run([TMUX_CAPTURE, self.server, str(history)], env=self.env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     check=True).stdout.decode("utf-8")
            rows = [[Cell(*cell) for cell in row] for row in json.loads(capture)]
            if seen(rows) or time.monotonic() > deadline:
                return rows
            time.sleep(0.02)


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


# ---- What the plain output shows ------------------------------------------------------

class PlainScreen:
    """The lines a console writes to a file: a line end always ends a line, a new window or a
    clear ends a line that holds text, and a text wider than the window stays one line."""

    def __init__(self):
        self.lines = []
        self.current = ""

    def write(self, text):
        self.current += text
        return self

    def writeln(self, text=""):
        self.write(text)
        self.lines.append(self.current)
        self.current = ""
        return self

    def window(self):
        if self.current:
            self.lines.append(self.current)
            self.current = ""
        return self


def marks(size):
    return "o" * ((size + 999) // 1000)


def backup_lines(screen, listing_name, listing_size, extended_size):
    screen.writeln().writeln("First let's back up your data FOR you ...").writeln()
    copy_lines(screen, listing_name, listing_size)
    if extended_size is not None:
        copy_lines(screen, "EXTENDED.DAT", extended_size)
        screen.writeln("Don't you feel better now?").writeln()
    return screen


def copy_lines(screen, name, size):
    screen.writeln(f"Copying {DATA_DOS}{name} to {BACKUP_DOS}\\{name} ... ")
    screen.writeln(f"Beginning {marks(size)} Done!").writeln()


def status_line(screen, stored_name):
    return screen.window().write(f" Now processing {stored_name} ...  Please wait ...").window()


def cannot_process(screen, stored_name):
    screen.writeln().writeln(f"Cannot process {stored_name}.")
    screen.writeln("Either it is not a Tunelore supported archive, or you do not")
    screen.writeln("support it.")


def farewell(screen):
    screen.window().writeln()
    screen.writeln("Thank you for using Tunelore v1.0 by QUORLINE Software.")
    return screen.writeln().writeln("Back to DOS ...")


# ---- What a run writes ----------------------------------------------------------------

def get_text(buf, offset, maximum):
    return bytes(buf[offset + 1:offset + 1 + min(buf[offset], maximum)]).decode("latin-1")


def put_text(buf, offset, maximum, text):
    """A text assignment: the length byte and the characters; the bytes behind stay."""
    data = text.encode("latin-1")[:maximum]
    buf[offset] = len(data)
    buf[offset + 1:offset + 1 + len(data)] = data


def pointer_of(record):
    return struct.unpack_from("<i", record, 131)[0]


def set_pointer(record, value):
    struct.pack_into("<i", record, 131, value)


def text_field(slot, maximum):
    """The bytes of a short text field as a test expects them: slot is the text, or (text, the
    characters behind it that a longer text written there before left); zeros after them."""
    text, behind = (slot, "") if isinstance(slot, str) else slot
    return bytes([len(text)]) + (text + behind).encode("latin-1").ljust(maximum, b"\0")


def listing_with(listing, table):
    """The listing with each record's description and ExtendedPointer as the table gives them,
    one (description slot, pointer) per record; the other fields as they were."""
    if len(table) * DIR_SIZE != len(listing):
        raise ValueError(f"{len(table)} rows for a listing of {len(listing)} bytes")
    records = []
    for i, (description, pointer) in enumerate(table):
        record = bytearray(listing[i * DIR_SIZE:(i + 1) * DIR_SIZE])
        record[13:74] = text_field(description, 60)
        set_pointer(record, pointer)
        records.append(bytes(record))
    return b"".join(records)


def extended_file(records):
    """EXTENDED.DAT of these records: None for a zero-filled one, else up to four line slots."""
    return b"".join(b"".join(text_field(line, 50) for line in lines or ())
                    + bytes(EXT_SIZE - 51 * len(lines or ())) for lines in records)


# ---- TUNELORE.JNL, as a stopped run leaves it ---------------------------------------------

MASK = (1 << 64) - 1


def journal_checksum(data):
    """The journal's check of a whole entry, as the program computes it."""
    total = (0x9E3779B97F4A7C15 ^ len(data)) & MASK
    i = 0
    while i + 8 <= len(data):
        word, = struct.unpack_from("<Q", data, i)
        total = ((total ^ word) * 0xFF51AFD7ED558CCD) & MASK
        total ^= total >> 32
        i += 8
    for byte in data[i:]:
        total = ((total ^ byte) * 0x100000001B3) & MASK
    return total ^ (total >> 29)


def journal_entry(writes, sequence=1):
    """One entry of TUNELORE.JNL holding writes [(DOS name, offset, new bytes[, old bytes])];
    without old bytes the place held zeros."""
    body = b""
    for name, offset, new, *old in writes:
        name = name.encode()
        old = old[0] if old else bytes(len(new))
        body += (struct.pack("<HIIQ", len(name), len(new), len(old), offset) + name +
                 old + bytes(len(new) - len(old)) + new)
    covered = struct.pack("<QHI", sequence, len(writes), 26 + len(body)) + body
    return b"TLJ2" + struct.pack("<Q", journal_checksum(covered)) + covered
