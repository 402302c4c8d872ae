"""tunelore killed at chosen points of a mode-2 run that makes a new extended record for every
entry: once the next start has finished the write a kill cut short, the two files are
consistent, and a second run finishes the work. A kill point is chosen by the run's own
progress: the lines it has written for the entries it began, read from a pipe so small that
the run cannot get far ahead of the reader."""

import fcntl
import os
import random
import signal
import subprocess
import unittest

from e2e_support import (DIR_SIZE, EXT_SIZE, TUNELORE, BbsTestCase, bbsfix, get_text,
                         pointer_of, read_file, set_pointer)

ENTRIES = 400
KILLS = 150
# A plain run writes its lines (one of some 50 bytes an entry) in blocks of about 4 KiB: ahead
# of what the reader has read it can be by the pipe (one page) and one block, some 165
# entries, and no further. A kill once MOST_BEGUN entries have begun comes before the last.
BEGUN = b"Now processing "
PIPE_BYTES = 4096
READ_BYTES = 64
MOST_BEGUN = 200
EXTENDED_BEFORE = [["An old description"], None, ["Another one", "two lines"]]


class KillTest(BbsTestCase):

    def setUp(self):
        super().setUp()
        entries = [{"name": f"S{i:05}.MOD", "description": f"Uploaded text {i}",
                    "module": {"title": f"tune {i}", "orders": [0, i % 7],
                               "volumes": [64] * (1 + i % 31)}}
                   for i in range(ENTRIES)]
        self.tree = self.build(entries, extended=EXTENDED_BEFORE)
        # Each header holds two orders and one sample in use per volume.
        self.summaries = [f'"tune {i}" - Length 2.  {1 + i % 31} samples.' for i in range(ENTRIES)]
        self.listing_before = read_file(self.tree.listing("MODS"))
        self.extended_before = read_file(self.tree.extended_path)

    def restore(self):
        for path, data in [(self.tree.listing("MODS"), self.listing_before),
                           (self.tree.extended_path, self.extended_before)]:
            with open(path, "wb") as f:
                f.write(data)

    def new_record(self, i):
        # With no other record made before it, entry i gets record n + 1 + 2i.
        record = bytearray(self.listing_before[i * DIR_SIZE:(i + 1) * DIR_SIZE])
        set_pointer(record, len(EXTENDED_BEFORE) + 1 + 2 * i)
        return bytes(record)

    def check_consistent(self):
        """Returns the entries that hold their description."""
        listing = read_file(self.tree.listing("MODS"))
        extended = read_file(self.tree.extended_path)
        self.assertEqual(len(listing), len(self.listing_before))
        self.assertEqual(extended[:len(self.extended_before)], self.extended_before)
        done = []
        for i in range(ENTRIES):
            record = listing[i * DIR_SIZE:(i + 1) * DIR_SIZE]
            old = self.listing_before[i * DIR_SIZE:(i + 1) * DIR_SIZE]
            self.assertIn(record, (old, self.new_record(i)), f"record {i}")
            pointer = pointer_of(record)
            if pointer != -1:
                self.assertLessEqual((pointer + 1) * EXT_SIZE, len(extended), f"record {i}")
                self.assertEqual(get_text(extended, pointer * EXT_SIZE, 50), self.summaries[i])
                done.append(i)
        return done

    def kill_after(self, begun):
        """Runs mode 2 and kills it once its output shows that many entries begun; how many it
        showed then."""
        reader, writer = os.pipe()
        fcntl.fcntl(reader, fcntl.F_SETPIPE_SZ, PIPE_BYTES)
        process = subprocess.Popen([TUNELORE, "MODS.DIR", "2"], cwd=self.host("TL"),
                                   env=self.env, stdin=subprocess.DEVNULL, stdout=writer,
                                   stderr=subprocess.DEVNULL)
        os.close(writer)
        shown = b""
        with os.fdopen(reader, "rb", buffering=0) as output:
            while shown.count(BEGUN) < begun:
                read = output.read(READ_BYTES)
                if not read:
                    break
                shown += read
            process.send_signal(signal.SIGKILL)
            process.wait()
        return shown.count(BEGUN)

    def test_killed_runs_leave_consistent_files(self):
        full = self.run_tunelore("MODS.DIR", "2")
        self.assertEqual(full.code, 0, full.stderr)
        self.assertEqual(full.output.count(BEGUN.decode()), ENTRIES)
        self.assertEqual(self.check_consistent(), list(range(ENTRIES)))

        rng = random.Random(4)
        partial = 0
        for kill in range(KILLS):
            self.restore()
            begun = rng.randint(2, MOST_BEGUN)
            seen = self.kill_after(begun)

            with self.subTest(kill=kill, begun=begun, seen=seen):
                self.assertGreaterEqual(seen, begun)
                # A run that writes nothing (mode 0) finishes what the kill cut short.
                replay = self.run_tunelore("MODS.DIR", "0")
                self.assertEqual(replay.code, 0, replay.stderr)
                done = self.check_consistent()
                if 0 < len(done) < ENTRIES:
                    partial += 1
                second = self.run_tunelore("MODS.DIR", "2")
                self.assertEqual(second.code, 0, second.stderr)
                extended = read_file(self.tree.extended_path)
                for i, entry in enumerate(bbsfix.read_dir(self.tree.listing("MODS"))):
                    at = entry.extended_pointer * EXT_SIZE
                    self.assertGreaterEqual(entry.extended_pointer, 0, f"entry {i}")
                    self.assertLessEqual(at + EXT_SIZE, len(extended), f"entry {i}")
                    lines = [get_text(extended, at + 51 * k, 50) for k in range(4)]
                    twice = [self.summaries[i]] * 2
                    self.assertEqual(lines, (twice if i in done else twice[:1]) + [""] * (
                        2 if i in done else 3), f"entry {i}")
        # Every kill came after an entry was done and before the last was begun.
        self.assertEqual(partial, KILLS)


if __name__ == "__main__":
    unittest.main()
