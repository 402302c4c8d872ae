"""Runs that share a BBS, and a run over the file-size limit."""

import os
import resource
import shutil
import subprocess
import tempfile
import unittest

from e2e_support import (DIR_SIZE, EXT_SIZE, TUNELORE, BbsTestCase, bbsfix, get_text,
                         read_file)

ENTRIES = 300


def module_entries(prefix, count):
    return [{"name": f"{prefix}{i:05}.MOD", "description": f"Uploaded text {i}",
             "module": {"title": f"{prefix} tune {i}", "orders": [0, i % 5],
                        "volumes": [64] * (1 + i % 31)}}
            for i in range(count)]


class SharedDataDirTest(BbsTestCase):

    def test_two_runs_on_one_extended_file_keep_their_own_records(self):
        # Two start directories, two listings of one BBS: both runs add a new EXTENDED.DAT
        # record for every entry.
        area = {"name": "More modules", "base": "MORE", "dir": "FILES/MORE",
                "area_dir": "C:\\FILES\\MORE\\", "entries": module_entries("B", ENTRIES)}
        tree = self.build(module_entries("A", ENTRIES), more_areas=[area])
        os.makedirs(self.host("TL2"))
        shutil.copy(tree.config_path, self.host("TL2", "TUNELORE.CFG"))

        runs = []
        for start, listing in [("TL", "MODS.DIR"), ("TL2", "MORE.DIR")]:
            out = tempfile.TemporaryFile()
            runs.append((subprocess.Popen([TUNELORE, listing, "2"], cwd=self.host(start),
                                          env=self.env, stdin=subprocess.DEVNULL, stdout=out,
                                          stderr=subprocess.PIPE), out))
        outputs = []
        for process, out in runs:
            _, err = process.communicate(timeout=120)
            self.assertEqual(process.returncode, 0, err)
            out.seek(0)
            outputs.append(out.read().decode())
            out.close()

        extended = read_file(tree.extended_path)
        pointers = []
        for base in ("MODS", "MORE"):
            for entry in bbsfix.read_dir(tree.listing(base)):
                name = entry.file_name.replace(" ", "")
                summary = bbsfix.expected_summary(tree.modules[(base, name)])
                at = entry.extended_pointer * EXT_SIZE
                self.assertLessEqual(at + EXT_SIZE, len(extended), name)
                self.assertEqual(get_text(extended, at, 50), summary, name)
                pointers.append(entry.extended_pointer)
        self.assertEqual(len(set(pointers)), 2 * ENTRIES)
        # When the two met, the one that waited said so and what for.
        for output in outputs:
            joined = output.replace("\n", "")  # the console wraps at column 80
            if "Waiting:" in joined:
                self.assertTrue("Waiting: another run is using C:\\DATA\\EXTENDED.DAT; "
                                "this one goes on when it ends." in joined, output[:300])


class FileSizeLimitTest(BbsTestCase):

    def test_write_over_the_limit_is_io_error_101(self):
        tree = self.build(module_entries("A", 20))
        listing_before = read_file(tree.listing("MODS"))
        self.assertGreater(len(listing_before), 2000)

        def limit():
            resource.setrlimit(resource.RLIMIT_FSIZE, (2000, 2000))

        done = subprocess.run([TUNELORE, "MODS.DIR", "2"], cwd=self.host("TL"), env=self.env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, preexec_fn=limit, timeout=60)
        # The backup copy of the listing is the first file to outgrow the limit.
        self.assertEqual(done.returncode, 101, done.stderr)
        self.assertIn(b"I/O error 101", done.stderr)
        self.assertIn(b"backup\\MODS.DIR", done.stderr)
        self.assertEqual(read_file(tree.listing("MODS")), listing_before)


if __name__ == "__main__":
    unittest.main()
