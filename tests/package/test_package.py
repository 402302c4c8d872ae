"""`make install`, `make uninstall` and `make deb` as a sysop runs them, on the build tree of
this test run: what lands where, stripped, and all of it gone again after uninstall."""

import glob
import os
import shutil
import subprocess
import tempfile
import unittest

SOURCE_DIR = os.environ["TUNELORE_SOURCE_DIR"]
BUILD_DIR = os.environ["TUNELORE_BUILD_DIR"]

PROGRAMS = ["bin/tunelore", "bin/tunelore-setup", "bin/dirview",
            "lib/tunelore/PKUNZIP.EXE", "lib/tunelore/ARJ.EXE", "lib/tunelore/LHARC.EXE"]
MANUALS = ["share/doc/tunelore/TUNELORE.DOC", "share/man/man1/tunelore.1",
           "share/man/man1/tunelore-setup.1", "share/man/man1/dirview.1"]


def make(*args):
    run = subprocess.run(["make", "-C", SOURCE_DIR, "--no-print-directory", f"BUILD={BUILD_DIR}",
                          "JOBS=2", *args], capture_output=True, text=True)
    if run.returncode != 0:
        raise AssertionError(f"make {' '.join(args)} failed:\n{run.stdout}{run.stderr}")
    return run.stdout


def has_symbols(path):
    sections = subprocess.run(["readelf", "-S", "-W", path], capture_output=True, text=True,
                              check=True).stdout
    return ".symtab" in sections or ".debug_info" in sections


def files_below(root):
    return sorted(os.path.relpath(os.path.join(folder, name), root)
                  for folder, _, names in os.walk(root) for name in names)


class InstallTest(unittest.TestCase):
    def setUp(self):
        self.prefix = tempfile.mkdtemp(prefix="tl-prefix-")
        self.addCleanup(shutil.rmtree, self.prefix, ignore_errors=True)

    def test_install_puts_stripped_programs_in_place_and_uninstall_takes_all_away(self):
        # A file of the sysop's beside ours must survive the uninstall.
        os.makedirs(os.path.join(self.prefix, "bin"))
        with open(os.path.join(self.prefix, "bin", "mine"), "w") as f:
            f.write("not ours")

        make("install", f"PREFIX={self.prefix}")
        installed = files_below(self.prefix)
        for program in PROGRAMS:
            self.assertIn(program, installed)
            path = os.path.join(self.prefix, program)
            self.assertTrue(os.access(path, os.X_OK), program)
            self.assertFalse(has_symbols(path), f"{program} is not stripped")
        for manual in MANUALS:
            self.assertIn(manual, installed)
        listed = open(os.path.join(self.prefix, "share/tunelore/installed-files")).read().split("\n")
        self.assertEqual(sorted(os.path.relpath(p, self.prefix) for p in listed if p),
                         [name for name in installed if name != "bin/mine"])

        make("uninstall", f"PREFIX={self.prefix}")
        self.assertEqual(files_below(self.prefix), ["bin/mine"])
        self.assertFalse(os.path.exists(os.path.join(self.prefix, "lib/tunelore")))

    def test_uninstall_removes_nothing_outside_the_prefix(self):
        outside = tempfile.mkdtemp(prefix="tl-outside-")
        self.addCleanup(shutil.rmtree, outside, ignore_errors=True)
        victim = os.path.join(outside, "victim")
        with open(victim, "w") as f:
            f.write("keep")
        os.makedirs(os.path.join(self.prefix, "share/tunelore"))
        with open(os.path.join(self.prefix, "share/tunelore/installed-files"), "w") as f:
            f.write(f"{self.prefix}/../{os.path.basename(outside)}/victim\n{victim}\n")
        output = make("uninstall", f"PREFIX={self.prefix}")
        self.assertTrue(os.path.exists(victim))
        self.assertIn("Left alone", output)

    def test_uninstall_without_an_install_says_so(self):
        run = subprocess.run(["make", "-C", SOURCE_DIR, "--no-print-directory", "uninstall",
                              f"PREFIX={self.prefix}"], capture_output=True, text=True)
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("installed-files is missing", run.stdout + run.stderr)


class DebTest(unittest.TestCase):
    def test_package_holds_what_install_puts_in_place_and_depends_on_the_archivers(self):
        prefix = tempfile.mkdtemp(prefix="tl-prefix-")
        self.addCleanup(shutil.rmtree, prefix, ignore_errors=True)
        make("install", f"PREFIX={prefix}")
        installed = [p for p in files_below(prefix) if p != "share/tunelore/installed-files"]

        for old in glob.glob(os.path.join(BUILD_DIR, "tunelore_*.deb")):
            os.remove(old)
        make("deb")
        packages = glob.glob(os.path.join(BUILD_DIR, "tunelore_*.deb"))
        self.assertEqual(len(packages), 1, packages)
        deb = packages[0]

        depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], capture_output=True,
                                 text=True, check=True).stdout
        names = [d.strip().split(" ")[0] for d in depends.split(",")]
        for archiver in ["unzip", "arj", "lhasa"]:
            self.assertIn(archiver, names)

        unpacked = tempfile.mkdtemp(prefix="tl-deb-")
        self.addCleanup(shutil.rmtree, unpacked, ignore_errors=True)
        subprocess.run(["dpkg-deb", "-x", deb, unpacked], check=True)
        self.assertEqual(files_below(os.path.join(unpacked, "usr")), sorted(installed))
        for program in PROGRAMS:
            path = os.path.join(unpacked, "usr", program)
            self.assertTrue(os.access(path, os.X_OK), program)
            self.assertFalse(has_symbols(path), f"{program} is not stripped")


if __name__ == "__main__":
    unittest.main()
