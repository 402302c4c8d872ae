"""tunelore --describe and --files-bbs as the BBS packages of today call them: files named by
host paths, real ZIP, ARJ and LZH archives made by the real archivers, ENiGMA½'s info
extractor, Synchronet's upload tester, and FILES.BBS lists read back as each importer's
documented dialect says. The expected lines are written by hand."""

import hashlib
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from e2e_support import BIN_DIR, SOURCE_DIR, TUNELORE, bbsfix, read_file

FIXTURES = os.path.join(SOURCE_DIR, "tests", "fixtures", "modules")

MOD = dict(title="plain module", orders=[0, 1, 2, 5], volumes=[64] * 7)
MOD_SUMMARY = '"plain module" - Length 4.  7 samples.'
MOD_LONG = ['MOD name: "plain module"', "Samples : 7", "Length  : 4", "Patterns: 5"]
IT_SUMMARY = '"Matthias" - IT, Length 12.  10 samples.'
S3M_SUMMARY = '"Goose in Israel" - S3M, Length 9.  24 samples.'
XM_SUMMARY = '"" - XM, Length 2.  8 instruments.'


def fixture(name):
    return read_file(os.path.join(FIXTURES, name))


class DescribeTestCase(unittest.TestCase):

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="tl-describe-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.scratch = os.path.join(self.root, "tmp")
        os.mkdir(self.scratch)
        # TUNELORE_DRIVES of a DOSBox tree must not matter: the paths are the host's.
        self.env = dict(os.environ, TMPDIR=self.scratch, TUNELORE_DRIVES="C=/nonexistent")

    def put(self, name, content):
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(bbsfix.mod_bytes(**content["module"]) if isinstance(content, dict) else content)
        return path

    def archive(self, name, members):
        return bbsfix.make_archive(os.path.join(self.root, name), members)

    def describe(self, *words, cwd=None):
        done = subprocess.run([TUNELORE, *words], cwd=cwd or self.root, env=self.env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        # Nothing is left behind in the temporary folder.
        self.assertEqual(os.listdir(self.scratch), [])
        return done.returncode, done.stdout.decode("cp437"), done.stderr.decode("utf-8", "replace")


class DescribeTest(DescribeTestCase):

    def test_archives_of_every_kind_holding_a_module(self):
        cases = [
            ("tunes.zip", [("README.TXT", "read me"), ("PLAIN.MOD", {"module": MOD})], MOD_SUMMARY),
            ("TUNES.ARJ", [("NOTES.TXT", "notes"), ("MATTHIAS.IT", fixture("gd-matth.it"))], IT_SUMMARY),
            ("Tunes.lzh", [("GOOSE.S3M", fixture("gd-giirm.s3m")), ("PLAIN.MOD", {"module": MOD})],
             S3M_SUMMARY),
            ("with blanks/A long name.zip", [("intro.xm", fixture("intro.xm"))], XM_SUMMARY),
        ]
        for name, members, summary in cases:
            with self.subTest(name):
                os.makedirs(os.path.dirname(os.path.join(self.root, name)), exist_ok=True)
                path = self.archive(name, members)
                self.assertEqual(self.describe("--describe", "--all-formats", path),
                                 (0, summary + "\n", ""))
        # One run, several files: the descriptions in their order, one unpacker for them all.
        self.assertEqual(self.describe("--describe=short", "--all-formats", "tunes.zip", "TUNES.ARJ",
                                       "Tunes.lzh"),
                         (0, "\n".join([MOD_SUMMARY, IT_SUMMARY, S3M_SUMMARY]) + "\n", ""))
        self.assertEqual(self.describe("--describe=long", "tunes.zip"),
                         (0, "\n".join(MOD_LONG) + "\n", ""))

    def test_archives_without_a_module_and_files_that_are_none(self):
        none = self.archive("PICS.ZIP", [("PICTURE.GIF", "GIF89a"), ("README.TXT", "read me")])
        arj = self.archive("DOCS.ARJ", [("README.TXT", "read me")])
        broken = self.put("BROKEN.ZIP", b"PK\x03\x04 this is no archive at all" * 4)
        text = self.put("notes.txt", b"just notes\r\n")
        it_without = self.put("SONG.IT", fixture("gd-matth.it"))
        self.assertEqual(self.describe("--describe", none),
                         (112, "", f"tunelore: {none} holds no module.\n"))
        self.assertEqual(self.describe("--describe", arj),
                         (112, "", f"tunelore: {arj} holds no module.\n"))
        code, out, err = self.describe("--describe", broken)
        self.assertEqual((code, out), (110, ""))
        self.assertRegex(err, r"^tunelore: " + re.escape(broken) + r" could not be unpacked: PKUNZIP\.EXE: .+\.\n$")
        self.assertEqual(self.describe("--describe", text),
                         (111, "", f"tunelore: {text} is not a module nor a ZIP, ARJ or LZH archive.\n"))
        # Without --all-formats an IT is no module, as in the walk.
        self.assertEqual(self.describe("--describe", it_without),
                         (111, "", f"tunelore: {it_without} is not a module nor a ZIP, ARJ or LZH archive.\n"))
        # Several: the highest code, every file said.
        code, out, err = self.describe("--describe", none, text, os.path.join(self.root, "GONE.MOD"))
        self.assertEqual((code, out), (113, ""))
        self.assertEqual(len(err.splitlines()), 3)

    def test_the_archive_limits_hold(self):
        path = self.archive("BIG.ZIP", [("PLAIN.MOD", {"module": MOD})])
        self.env["TUNELORE_ARCHIVE_MAX_BYTES"] = "100"
        code, out, err = self.describe("--describe", path)
        self.assertEqual((code, out), (110, ""))
        self.assertIn("refused, it unpacks to more than 100 bytes", err)
        self.env["TUNELORE_ARCHIVE_MAX_BYTES"] = "0"
        self.assertEqual(self.describe("--describe", path),
                         (1, "", 'tunelore: TUNELORE_ARCHIVE_MAX_BYTES is "0", not a whole number above 0.\n'))

    def test_command_line(self):
        usage = self.describe("--help")[1].split("\n\n")[0]
        self.assertIn("tunelore --describe[=short|=long] [--all-formats] FILE...", usage)
        code, out, err = self.describe("--describe")
        self.assertEqual((code, out), (2, ""))
        self.assertTrue(err.startswith("tunelore: --describe takes the files to describe\nUsage: "), err)
        code, out, err = self.describe("--files-bbs", "a", "b")
        self.assertEqual((code, out), (2, ""))
        self.assertTrue(err.startswith("tunelore: --files-bbs takes one folder\n"), err)
        self.assertEqual(self.describe("--describe=middle", "x.mod")[0], 2)

    def test_many_at_once(self):
        path = self.archive("TUNES.ZIP", [("PLAIN.MOD", {"module": MOD})])
        runs = [subprocess.Popen([TUNELORE, "--describe", path], env=self.env, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE) for _ in range(8)]
        for run in runs:
            out, err = run.communicate(timeout=120)
            self.assertEqual((run.returncode, out.decode(), err.decode()), (0, MOD_SUMMARY + "\n", ""))
        self.assertEqual(os.listdir(self.scratch), [])


def enigma_word_wrap(text, width):
    """ENiGMA½'s wordWrapText for plain text: words kept whole where they fit, a line full at
    width characters."""
    lines, line = [], ""
    for word in text.split(" "):
        candidate = word if not line else line + " " + word
        if len(candidate) <= width:
            line = candidate
        else:
            lines.append(line)
            line = word
    lines.append(line)
    return lines


class PackagesTest(DescribeTestCase):
    """The commands as each package's public source runs them."""

    def test_enigma_info_extract_util(self):
        # core/file_base_area.js: args with {filePath} replaced, execFile (no shell), a failed
        # run or empty output ignored, standard output trimmed, the short one wrapped to 45.
        util = {"cmd": os.path.join(BIN_DIR, "tunelore"),
                "args": ["--describe=short", "--all-formats", "{filePath}"]}
        long_util = {"cmd": util["cmd"], "args": ["--describe=long", "--all-formats", "{filePath}"]}
        song = self.put("uploads/goose.s3m", fixture("gd-giirm.s3m"))

        def run(u, path):
            args = [a.replace("{filePath}", path) for a in u["args"]]
            done = subprocess.run([u["cmd"], *args], capture_output=True, env=self.env, timeout=30)
            if done.returncode != 0 or not done.stdout:
                return None
            return done.stdout.decode("utf-8").strip()

        desc = run(util, song)
        self.assertEqual(enigma_word_wrap(desc, 45), ['"Goose in Israel" - S3M, Length 9.  24', "samples."])
        self.assertEqual(run(long_util, song).split("\n"),
                         ['S3M name: "Goose in Israel"', "Samples : 24", "Length  : 9", "Patterns: 12"])
        self.assertIsNone(run(util, self.put("uploads/noise.xm", b"\0" * 100)))

    def test_synchronet_upload_tester(self):
        # src/sbbs3/upload.cpp: %f the uploaded file, %s the node's sbbsfile.des holding the
        # uploader's description; the command runs through the shell when "Use Shell" is on; a
        # non-zero result deletes the upload; the first line of sbbsfile.des, its end trimmed,
        # becomes the description where it is not empty.
        command = os.path.join(BIN_DIR, "tunelore") + " --describe --all-formats %f > %s || true"
        node = os.path.join(self.root, "node1")
        os.mkdir(node)
        des = os.path.join(node, "sbbsfile.des")
        cases = [(self.archive("TUNES.ZIP", [("MATTHIAS.IT", fixture("gd-matth.it"))]), IT_SUMMARY),
                 (self.put("BROKEN.MOD", b"just text " * 200), "")]
        for path, wanted in cases:
            with self.subTest(path):
                with open(des, "w") as f:
                    f.write("what the uploader typed")
                line = command.replace("%f", path).replace("%s", des)
                result = subprocess.run(["/bin/sh", "-c", line], env=self.env, capture_output=True, timeout=120)
                self.assertEqual(result.returncode, 0)
                with open(des, "rb") as f:
                    first = f.readline().decode("cp437").rstrip()
                self.assertEqual(first, wanted)


def mystic_read(text, desc_first, desc_char, desc_start):
    """MUTIL's import with desc_first, desc_char and desc_start: the name up to the first
    blank, the first line from column desc_first, further lines where desc_char stands at
    column desc_start (columns from 1)."""
    entries = {}
    last = None
    for line in text.split("\r\n"):
        if line and line[0] != " ":
            name = line.split(" ")[0]
            entries[name] = [line[desc_first - 1:].strip()]
            last = name
        elif last and len(line) >= desc_start and line[desc_start - 1] == desc_char:
            entries[last].append(line[desc_start:].strip())
    return entries


def synchronet_read(text, desc_off):
    """exec/load/filelist_lib.js parse() with a description offset."""
    files = []
    for line in text.split("\r\n"):
        match = re.match(r"(^[\w]+[\w\-\!\#\.]*)\W+[^A-Za-z]*(.*)", line)
        if match:
            files.append({"name": match.group(1), "desc": line[desc_off:].strip()})
            continue
        match = re.match(r"\W+\|\s+(.*)", line)
        if match and files:
            f = files[-1]
            f["extdesc"] = f.get("extdesc", f["desc"] + "\n") + match.group(1) + "\n"
    return files


def enigma_read(text):
    """core/files_bbs_file.js: the first decoder whose line matches one of the first ten lines;
    for these lists, "<8.3 name> <description>"."""
    lines = re.split(r"\r?\n", text)
    dated = r"^([^ ]{1,12})\s{1,11}([0-3][0-9]/[0-3][0-9]/[1789][0-9]) ([^\r\n]+)$"
    night_owl = r"^([^\s]{1,12})\s{2,14}\[0\]\s\s([^\r\n]+)$"
    gus = r"^([^\s]{1,12})\s+\[00\]\s([^\r\n]+)$"
    sized = r"^([^ ]{1,12})\s{1,20}([0-9]+)\s\s([0-3][0-9]-[0-3][0-9]-[1789][0-9])\s\s([^\r\n]+)$"
    for earlier in (dated, night_owl, gus, sized):
        assert not any(re.match(earlier, l) for l in lines[:10]), earlier
    entries = {}
    for line in lines:
        match = re.match(r"^([^ ]{1,12})\s{1,11}([^\r\n]+)$", line)
        if match and match.group(2).strip():
            entries[match.group(1).strip()] = match.group(2).strip()
    return entries


class FilesBbsTest(DescribeTestCase):

    def area(self):
        self.put("area/PLAIN.MOD", {"module": MOD})
        self.put("area/goose.s3m", fixture("gd-giirm.s3m"))
        self.put("area/readme.txt", b"not a module")
        self.put("area/a long name.mod", {"module": MOD})
        bbsfix.make_archive(os.path.join(self.root, "area", "TUNES.ARJ"),
                            [("NOTES.TXT", "notes"), ("MATTHIAS.IT", fixture("gd-matth.it"))])
        bbsfix.make_archive(os.path.join(self.root, "area", "pics.zip"), [("A.GIF", "GIF89a")])
        return os.path.join(self.root, "area")

    def test_the_list_and_what_is_left_out(self):
        folder = self.area()
        code, out, err = self.describe("--files-bbs", "--all-formats", folder)
        self.assertEqual(out, "PLAIN.MOD    " + MOD_SUMMARY + "\r\n"
                              "TUNES.ARJ    " + IT_SUMMARY + "\r\n"
                              "goose.s3m    " + S3M_SUMMARY + "\r\n")
        self.assertEqual(err, f"tunelore: {folder}/a long name.mod is left out: FILES.BBS takes names "
                              "of at most 12 characters without blanks.\n")
        self.assertEqual(code, 113)
        code, out, _ = self.describe("--files-bbs", "--describe=long", folder)
        self.assertEqual(out.split("\r\n")[:4], ["PLAIN.MOD    " + MOD_LONG[0]] +
                         ["             | " + line for line in MOD_LONG[1:]])

    def test_each_importer_reads_it_back(self):
        folder = self.area()
        short = self.describe("--files-bbs", "--all-formats", folder)[1]
        long = self.describe("--files-bbs", "--describe=long", "--all-formats", folder)[1]
        wanted = {"PLAIN.MOD": MOD_SUMMARY, "TUNES.ARJ": IT_SUMMARY, "goose.s3m": S3M_SUMMARY}
        self.assertEqual(enigma_read(short), wanted)
        self.assertEqual({f["name"]: f["desc"] for f in synchronet_read(short, 13)}, wanted)
        self.assertEqual({k: v[0] for k, v in mystic_read(short, 14, "|", 14).items()}, wanted)
        # The labelled lines: Synchronet's extended description, Mystic's further lines.
        plain = next(f for f in synchronet_read(long, 13) if f["name"] == "PLAIN.MOD")
        self.assertEqual(plain["extdesc"], "\n".join(MOD_LONG) + "\n")
        self.assertEqual(mystic_read(long, 14, "|", 14)["PLAIN.MOD"], MOD_LONG)
        self.assertEqual(enigma_read(long)["PLAIN.MOD"], MOD_LONG[0])


if __name__ == "__main__":
    unittest.main()


def sid_file(mark, version, songs, start, title, author, released, body=b"\x60" * 64):
    """A PSID or RSID tune laid out as the format says: big-endian fields, the three 32-byte
    texts at 0x16, 0x36 and 0x56, then the C64 data."""
    header = 0x76 if version == 1 else 0x7C
    data = bytearray(header)
    data[0:4] = mark
    data[4:6] = version.to_bytes(2, "big")
    data[6:8] = header.to_bytes(2, "big")
    data[0x0E:0x10] = songs.to_bytes(2, "big")
    data[0x10:0x12] = start.to_bytes(2, "big")
    for offset, text in ((0x16, title), (0x36, author), (0x56, released)):
        data[offset:offset + len(text)] = text
    return bytes(data) + body


class SidTest(DescribeTestCase):

    def tunes(self):
        return {
            "commando.sid": sid_file(b"PSID", 2, 3, 2, b"Commando", b"Rob Hubbard", b"1985 Elite"),
            "ONE.SID": sid_file(b"RSID", 3, 1, 1, b"A" * 32, b"B" * 32, b"1990"),
            "OLD.SID": sid_file(b"PSID", 1, 2, 1, b"Old", b"Someone", b"1983"),
        }

    def test_tunes_on_their_own(self):
        paths = {name: self.put(name, data) for name, data in self.tunes().items()}
        self.assertEqual(self.describe("--describe", "--all-formats", paths["commando.sid"], paths["ONE.SID"],
                                       paths["OLD.SID"]),
                         (0, '"Commando" - PSID, 3 songs.\n'
                             '"' + "A" * 32 + '" - RSID, 1 song.\n'
                             '"Old" - PSID, 2 songs.\n', ""))
        self.assertEqual(self.describe("--describe=long", "--all-formats", paths["commando.sid"]),
                         (0, 'PSID name: "Commando"\nAuthor  : Rob Hubbard\nReleased: 1985 Elite\n'
                             "Songs   : 3, start 2\n", ""))
        # Without --all-formats a SID tune is no module.
        self.assertEqual(self.describe("--describe", paths["OLD.SID"])[0], 111)
        zipped = self.archive("TUNES.ZIP", [("README.TXT", "hi"), ("COMMANDO.SID", self.tunes()["commando.sid"])])
        self.assertEqual(self.describe("--describe", "--all-formats", zipped), (0, '"Commando" - PSID, 3 songs.\n', ""))

    def test_song_lengths_from_the_database(self):
        tunes = self.tunes()
        paths = {name: self.put(name, data) for name, data in tunes.items()}
        database = os.path.join(self.root, "Songlengths.md5")
        with open(database, "w") as f:
            f.write("[Database]\r\n; /MUSICIANS/H/Hubbard_Rob/Commando.sid\r\n")
            f.write(hashlib.md5(tunes["commando.sid"]).hexdigest() + "=3:05 0:40.500 1:10\r\n")
            f.write("; /DEMOS/Old.sid\r\n" + hashlib.md5(tunes["OLD.SID"]).hexdigest() + "=0:12(G) 10:00\r\n")
        self.env["TUNELORE_SONGLENGTHS"] = database
        self.assertEqual(self.describe("--describe", "--all-formats", *paths.values()),
                         (0, '"Commando" - PSID, 3 songs.  0:40.\n'
                             '"' + "A" * 32 + '" - RSID, 1 song.\n'
                             '"Old" - PSID, 2 songs.  0:12.\n', ""))
        self.assertEqual(self.describe("--describe=long", "--all-formats", paths["commando.sid"])[1].split("\n")[3],
                         "Songs   : 3, start 2: 3:05 0:40 1:10")
        self.env["TUNELORE_SONGLENGTHS"] = os.path.join(self.root, "missing.md5")
        code, out, err = self.describe("--describe", "--all-formats", paths["OLD.SID"])
        self.assertEqual((code, out), (1, ""))
        self.assertEqual(err, f"tunelore: TUNELORE_SONGLENGTHS: {self.root}/missing.md5 cannot be read: "
                              "No such file or directory.\n")

    def test_the_walk_describes_them_too(self):
        tunes = self.tunes()
        entries = [{"name": "COMMANDO.SID", "content": tunes["commando.sid"]},
                   {"name": "OLD.SID", "content": tunes["OLD.SID"]}]
        root = os.path.join(self.root, "bbs")
        os.mkdir(root)
        areas = [{"name": "Music", "base": "MODS", "dir": "FILES/MODS", "area_dir": "C:\\FILES\\MODS\\",
                  "entries": entries}]
        tree = bbsfix.build(root, {"areas": areas, "config": {"data": "C:\\DATA\\"}, "start": "TL"})
        database = os.path.join(self.root, "Songlengths.md5")
        with open(database, "w") as f:
            f.write(hashlib.md5(tunes["OLD.SID"]).hexdigest() + "=1:30 2:00\n")
        env = dict(self.env, TUNELORE_DRIVES=f"C={root}", TUNELORE_SONGLENGTHS=database, TUNELORE_LOG="off")
        done = subprocess.run([TUNELORE, "--all-formats", "MODS.DIR", "3"], cwd=os.path.join(root, "TL"), env=env,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual([e.description for e in bbsfix.read_dir(tree.listing("MODS"))],
                         ['"Commando" - PSID, 3 songs.', '"Old" - PSID, 2 songs.  1:30.'])
