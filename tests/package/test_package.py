"""`make install`, `make uninstall` and `make deb` as a sysop runs them, on the build tree of
this test run: what lands where, stripped, all of it gone again after uninstall, and the
package as lintian sees it."""

import glob
import gzip
import os
import shutil
import subprocess
import tempfile
import unittest

SOURCE_DIR = os.environ["TUNELORE_SOURCE_DIR"]
BUILD_DIR = os.environ["TUNELORE_BUILD_DIR"]

PROGRAMS = ["bin/tunelore", "bin/tunelore-setup", "bin/dirview", "lib/tunelore/PKUNZIP.EXE"]
# The adapter's other names, links to it.
ADAPTER_LINKS = ["lib/tunelore/ARJ.EXE", "lib/tunelore/LHARC.EXE"]
MANUALS = ["share/doc/tunelore/TUNELORE.DOC", "share/doc/tunelore/copyright",
           "share/doc/tunelore/changelog.gz", "share/man/man1/tunelore.1.gz",
           "share/man/man1/tunelore-setup.1.gz", "share/man/man1/dirview.1.gz"]


def make(*args):
    run = subprocess.run(["make", "-C", SOURCE_DIR, "--no-print-directory", f"BUILD={BUILD_DIR}",
                          "JOBS=2", *args], capture_output=True, text=True)
    if run.returncode != 0:
        raise AssertionError(f"make {' '.join(args)} failed:\n{run.stdout}{run.stderr}")
    return run.stdout


def sections(path):
    return subprocess.run(["readelf", "-S", "-W", path], capture_output=True, text=True,
                          check=True).stdout


def has_symbols(path):
    return ".symtab" in sections(path) or ".debug_info" in sections(path)


def check_programs(test, root):
    """The programs below root: executable, stripped, without the compilers' notes, and the
    adapter's other names links to it."""
    for program in PROGRAMS:
        path = os.path.join(root, program)
        test.assertTrue(os.access(path, os.X_OK), program)
        test.assertFalse(has_symbols(path), f"{program} is not stripped")
        test.assertNotIn(" .comment ", sections(path), program)
    for link in ADAPTER_LINKS:
        test.assertEqual(os.readlink(os.path.join(root, link)), "PKUNZIP.EXE", link)


def folders_below(root):
    return sorted(os.path.relpath(folder, root) for folder, _, _ in os.walk(root)
                  if folder != root)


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

        # An empty folder of the sysop's that the install puts files into stays too.
        os.makedirs(os.path.join(self.prefix, "share/man"))

        make("install", f"PREFIX={self.prefix}")
        installed = files_below(self.prefix)
        for name in PROGRAMS + ADAPTER_LINKS + MANUALS:
            self.assertIn(name, installed)
        check_programs(self, self.prefix)
        with open(os.path.join(self.prefix, "share/tunelore/installed-files")) as f:
            listed = f.read().split("\n")
        self.assertEqual(sorted(os.path.relpath(p, self.prefix) for p in listed
                                if p and not p.endswith("/")),
                         [name for name in installed if name != "bin/mine"])

        make("uninstall", f"PREFIX={self.prefix}")
        self.assertEqual(files_below(self.prefix), ["bin/mine"])
        self.assertEqual(folders_below(self.prefix), ["bin", "share", "share/man"])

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
    def test_package_holds_what_install_puts_in_place_and_lintian_passes_it(self):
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

        def field(name):
            return subprocess.run(["dpkg-deb", "-f", deb, name], capture_output=True, text=True,
                                  check=True).stdout.strip()

        # What the programs link, and what they run or load: arj, and libopenmpt0 for
        # --all-formats. ZIP and LZH archives are the adapter's own work.
        names = [d.strip().split(" ")[0] for d in field("Depends").split(",")]
        for needed in ["arj", "libopenmpt0", "libarchive13", "libstdc++6", "libc6"]:
            self.assertIn(needed, names)
        for unused in ["unzip", "lhasa"]:
            self.assertNotIn(unused, names)
        print(f"Installed-Size: {field('Installed-Size')} KiB", flush=True)
        # Three static adapters made it 7.8 MB.
        self.assertLess(int(field("Installed-Size")), 4000)

        unpacked = tempfile.mkdtemp(prefix="tl-deb-")
        self.addCleanup(shutil.rmtree, unpacked, ignore_errors=True)
        subprocess.run(["dpkg-deb", "-x", deb, unpacked], check=True)
        usr = os.path.join(unpacked, "usr")
        self.assertEqual(files_below(usr), sorted(installed))
        # Installed-Size is the payload, the adapter's two links counted as links: each
        # file's KiB rounded up, one for each folder and link.
        payload = 0
        for folder, folders, names in os.walk(unpacked):
            for name in folders + names:
                path = os.path.join(folder, name)
                payload += 1 if os.path.islink(path) or os.path.isdir(path) else (os.path.getsize(path) + 1023) // 1024
        self.assertEqual(int(field("Installed-Size")), payload)
        self.assertLess(payload, 3200)
        check_programs(self, usr)
        needed = subprocess.run(["readelf", "-d", os.path.join(usr, "lib/tunelore/PKUNZIP.EXE")],
                                capture_output=True, text=True, check=True).stdout
        for library in ["libarchive.so.13", "libstdc++.so.6"]:
            self.assertIn(f"[{library}]", needed)

        # The change log's last entry is this version.
        changelog = gzip.open(os.path.join(usr, "share/doc/tunelore/changelog.gz"), "rt").readline()
        self.assertTrue(changelog.startswith(f"tunelore ({field('Version')}) "), changelog)

        lintian = subprocess.run(["lintian", "--pedantic", "--info", deb], capture_output=True,
                                 text=True)
        print(f"lintian --pedantic --info: {lintian.stdout or '(nothing)'}", flush=True)
        self.assertEqual(lintian.returncode, 0, lintian.stdout + lintian.stderr)
        tags = [line for line in lintian.stdout.splitlines() if line[:2] in ("E:", "W:")]
        tags += [line for line in lintian.stdout.splitlines() if "hardening-" in line]
        self.assertEqual(tags, [])


if __name__ == "__main__":
    unittest.main()
