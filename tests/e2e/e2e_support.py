"""What the end-to-end tests share: BBS trees under a private drive C:, runs of the built
tunelore, and an independent model of what a run shows and writes.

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
ARCHIVER_KEY = {"ZIP": "pkunzip", "ARJ": "arj", "LZH": "lharc"}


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

    def capture_when(self, seen, history=0, timeout=15):
        """The visible pane, with some lines of history above it, once seen(rows) holds."""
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
    screen.window().write(f" Now processing {stored_name} ...  Please wait ...").window()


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


class RunModel:
    """The listing and EXTENDED.DAT as a run of the given mode leaves them, with the one
    EXTENDED.DAT record buffer that carries over from entry to entry."""

    def __init__(self, listing, extended, mode):
        self.records = [bytearray(listing[i:i + DIR_SIZE])
                        for i in range(0, len(listing) - DIR_SIZE + 1, DIR_SIZE)]
        self.extended = bytearray(extended)
        self.mode = mode
        self.buffer = bytearray(EXT_SIZE)

    def listing(self):
        return b"".join(bytes(r) for r in self.records)

    def _line(self, number):
        return get_text(self.buffer, 51 * (number - 1), 50)

    def _set_line(self, number, text):
        put_text(self.buffer, 51 * (number - 1), 50, text)

    def _read(self, index):
        self.buffer[:] = self.extended[index * EXT_SIZE:(index + 1) * EXT_SIZE]

    def _write(self, index):
        end = (index + 1) * EXT_SIZE
        if len(self.extended) < end:
            self.extended.extend(bytes(end - len(self.extended)))
        self.extended[index * EXT_SIZE:end] = self.buffer

    def _new(self, record):
        index = len(self.extended) // EXT_SIZE + 1
        for number in range(1, 5):
            self.buffer[51 * (number - 1)] = 0
        set_pointer(record, index)
        return index

    def describe(self, index, summary, mod_lines):
        record = self.records[index]
        description = get_text(record, 13, 60)
        pointer = pointer_of(record)
        mode = self.mode
        if mode in (1, 2):
            if mode == 2 and description == summary:
                return
            if description == "":
                put_text(record, 13, 60, summary)
            elif pointer == -1:
                new = self._new(record)
                self._set_line(1, summary)
                self._write(new)
            else:
                self._read(pointer)
                for number in range(1, 4 if mode == 2 else 5):
                    line = self._line(number)
                    if line == "" or (mode == 1 and line == summary):
                        self._set_line(number, summary)
                        break
                else:
                    if mode == 2:
                        self._set_line(4, summary)
                self._write(pointer)
        elif mode == 3:
            put_text(record, 13, 60, summary)
        elif mode == 4:
            target = self._new(record) if pointer == -1 else pointer
            if pointer != -1:
                self._read(pointer)
            for number, line in enumerate(mod_lines, 1):
                self._set_line(number, line)
            self._write(target)


def last_three(text):
    return text[-3:] if len(text) >= 3 else None


def module_for(tree, entry, config):
    """What the walk does with an entry: ("module", path shown, bytes), ("cannot",) or
    ("nothing",), by the stored name's last three characters and the configured archivers."""
    stored = entry.get("stored", bbsfix.pad_name(entry["name"]))
    ending = last_three(stored)
    clean = stored.replace(" ", "")
    if ending == "MOD":
        data = tree.modules.get(("MODS", entry["name"]))
        if data is None:
            data = bbsfix._bytes(entry.get("content", b""))
        return ("module", AREA_DOS + clean, data)
    if ending in ARCHIVER_KEY and config.get(ARCHIVER_KEY[ending]):
        members = entry["archive"]["members"]
        # The directory search gives temp's entries in the order the archiver made them.
        found = [(name.split("/")[-1].upper(), name) for name, _ in members
                 if name.upper().endswith("MOD")]
        if not found:
            return ("nothing",)
        dos_name, member = found[0]
        return ("module", TEMP_DOS + "\\" + dos_name, tree.modules[("MODS", entry["name"], member)])
    return ("cannot",)


def expected_run(tree, entries, mode, config, listing_before, extended_before,
                 listing_name="MODS.DIR"):
    """(lines shown, listing bytes, EXTENDED.DAT bytes) of a whole run on this tree."""
    screen = backup_lines(PlainScreen(), listing_name, len(listing_before), len(extended_before))
    model = RunModel(listing_before, extended_before, mode)
    for index, entry in enumerate(entries):
        stored = entry.get("stored", bbsfix.pad_name(entry["name"]))
        status_line(screen, stored)
        action = module_for(tree, entry, config)
        if action[0] == "cannot":
            cannot_process(screen, stored)
        elif action[0] == "module":
            _, shown, data = action
            summary = bbsfix.expected_summary(data)
            if summary is None:
                screen.writeln(f"{shown} is not a MOD module.")
            else:
                model.describe(index, summary, bbsfix.expected_mod_lines(data))
    farewell(screen)
    return screen.lines, model.listing(), bytes(model.extended)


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
