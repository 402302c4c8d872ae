"""tunelore killed at random moments of a mode-2 run that makes a new extended record for every
entry: once the next start has finished the write a kill cut short, the two files are
consistent, and a second run finishes the work."""

import random
import signal
import subprocess
import time
import unittest

from e2e_support import (DIR_SIZE, EXT_SIZE, TUNELORE, BbsTestCase, bbsfix, get_text,
                         pointer_of, read_file, set_pointer)

ENTRIES = 400
KILLS = 150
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

    def test_killed_runs_leave_consistent_files(self):
        start = time.monotonic()
        full = self.run_tunelore("MODS.DIR", "2")
        self.assertEqual(full.code, 0, full.stderr)
        run_time = time.monotonic() - start
        self.assertEqual(self.check_consistent(), list(range(ENTRIES)))

        rng = random.Random(4)
        partial = 0
        for kill in range(KILLS):
            self.restore()
            delay = rng.uniform(0, run_time)
            process = subprocess.Popen([TUNELORE, "MODS.DIR", "2"], cwd=self.host("TL"),
                                       env=self.env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(delay)
            process.send_signal(signal.SIGKILL)
            process.wait(timeout=30)

            with self.subTest(kill=kill, delay=delay):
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
        # Kills that land only before or after the walk would prove little.
        self.assertGreaterEqual(partial, KILLS // 10,
                                f"only {partial} kills hit the walk (run time {run_time:.3f} s)")


if __name__ == "__main__":
    unittest.main()
