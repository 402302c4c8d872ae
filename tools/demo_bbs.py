#!/usr/bin/python3
"""demo_bbs.py DEMO_DIR ADAPTER_DIR [--y2k | --today]: makes the demo BBS and prints its set-up.

DEMO_DIR/DATA holds FBASES.DAT, MODS.DIR, GENERAL.DIR and EXTENDED.DAT, DEMO_DIR/FILES/MODS
the music area, DEMO_DIR/TL the start directory with TUNELORE.CFG, which points at the data
folder and at the archiver adapters in ADAPTER_DIR (both as C:\\... paths).

The files are laid out as Renegade's early releases write them (146-byte listing records,
four extended lines), with --y2k as its Y2K releases do (148-byte listing records, nine
extended lines), or with --today as its releases of today do (221-byte FBASES.DAT records,
124-byte listing records, each area's texts in its .EXT file; the paths on drive R:, which
the caller maps onto DEMO_DIR, since DLPath holds 40 characters).
"""

import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "tests",
                                "fixtures"))
import bbsfix  # noqa: E402


def module(title, orders, samples, **more):
    # What tunelore reads from the header: title, song length (len(orders) unless given),
    # the samples with a volume, the highest pattern in the order table, the signature.
    return {"module": dict(title=title, orders=orders, volumes=[64] * samples, **more)}


DONE = dict(title="done already", orders=[0, 1], volumes=[64] * 4)

MUSIC = [
    {"name": "COSMIC.MOD", **module("cosmic drift", [0, 1, 2, 21], 15, song_length=36)},
    {"name": "BLUEMOON.MOD", "description": "Slow blues, uploaded by the sysop",
     **module("blue moon", [0, 1, 0, 2], 6)},
    {"name": "JUNGLE.MOD", "description": "Jungle beats",
     "extended": ["From the 1994 party", "Composed on an A500"],
     **module("  jungle  fever  ", [0, 1, 2, 3, 4, 5, 6, 7], 10)},
    {"name": "OLDTUNE.MOD", "description": "An old 15-sample module",
     **module("oldie", [0, 1, 1, 0], 3, signature=None)},
    {"name": "EIGHTCH.MOD", "description": "Eight channels",
     **module("eight voices", [0, 1], 8, signature="8CHN")},
    {"name": "CHIPS.ZIP", "description": "Chip tunes pack",
     "extended": ["Small and sweet"],
     "archive": {"members": [("FILE_ID.DIZ", "Chip tunes pack\r\nSmall and sweet\r\n"),
                             ("CHIPS.MOD", module("chip chop", [0, 1, 2], 4)),
                             ("README.TXT", "Play loud.\r\n")]}},
    {"name": "SPACE.ARJ", "description": "Space trip, packed with ARJ",
     "archive": {"members": [("SPACE.MOD", module("space trip", [0, 1, 2, 3, 4, 9], 12))]}},
    {"name": "RETRO.LZH",
     "archive": {"members": [("RETRO.MOD", module("retro wave", [0, 0, 1], 5))]}},
    {"name": "PICS.ZIP", "description": "Pictures only, no module inside",
     "archive": {"members": [("TITLE.GIF", "GIF89a"), ("NOTES.TXT", "Just pictures.\r\n")]}},
    {"name": "README.TXT", "description": "About this area",
     "content": "Music modules for the Amiga and the PC.\r\n"},
    {"name": "BASS.MOD", "stored": "BASS.MOD", "description": "Name stored without blanks",
     **module("bass line", [0, 1, 2], 2)},
    {"name": "DONE.MOD", "description": '"done already" - Length 2.  4 samples.',
     "module": DONE},
]



def fixture(name):
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return f.read()


FIXTURES = os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "tests", "fixtures",
                        "modules")
# Scream Tracker, FastTracker and Impulse Tracker modules beside the MODs: "Cannot process"
# (and "not a MOD module.") without --all-formats, described with it.
TRACKERS = [
    {"name": "GOOSE.S3M", "description": "Scream Tracker 3, from Pingus",
     "content": fixture("gd-giirm.s3m")},
    {"name": "MATTHIAS.IT", "content": fixture("gd-matth.it")},
    {"name": "HEROES.ZIP", "description": "FastTracker 2 intro, zipped",
     "archive": {"members": [("INTRO.XM", fixture("intro.xm")),
                             ("README.TXT", "From the game Heroes.\r\n")]}},
    {"name": "RENAMED.MOD", "description": "An S3M under a .MOD name",
     "content": fixture("gd-giirm.s3m")},
]


# A later BBS's extended descriptions come from FILE_ID.DIZ files of up to nine lines.
LONG_DIZ = {"name": "PARTY.MOD", "description": "Party winner",
            "extended": ["First at the 1999 party", "Eight channels of acid", "Made on a PC",
                         "with FastTracker", "Greets to the crew", "", "Call our BBS",
                         "Renegade rules"],
            **module("party anthem", [0, 1, 2, 3, 2, 1], 9)}


def _pstr(text, field):
    raw = text.encode("latin-1")[:field]
    return bytes([len(raw)]) + raw + bytes(field - len(raw))


def todays_files(tree):
    """The tree as Renegade's releases of today keep it: FBASES.DAT of 221-byte records,
    listings of 124-byte records, each area's texts in its .EXT file of strings."""
    extended = bbsfix.read_extended(tree.extended_path)
    bases = b""
    for area in bbsfix.read_fbases(tree.fbases_path):
        bases += (_pstr(area.name, 40) + _pstr(area.base, 8) + _pstr(area.area_dir, 40)
                  + _pstr(area.area_dir, 40) + struct.pack("<H", 2000) + _pstr("", 20) + bytes(2)
                  + _pstr("", 20) * 3 + bytes(1))
        listing = tree.listings.get(area.base)
        if not listing:
            continue
        records, texts = b"", b""
        for entry in bbsfix.read_dir(listing):
            raw = entry.raw
            size = raw[78] + 128 * struct.unpack_from("<H", raw, 79)[0]
            pointer, text_size = -1, 0
            if entry.extended_pointer != -1:
                lines = [line for line in extended[entry.extended_pointer] if line]
                data = b"".join(bytes([len(line)]) + line.encode("latin-1") for line in lines)
                pointer, text_size = len(texts) + 1, len(data)
                texts += data
            records += (raw[0:13] + _pstr(entry.description, 50) + bytes(6) + struct.pack("<I", size)
                        + raw[81:83] + raw[83:120] + struct.pack("<I", 1700000000)
                        + struct.pack("<ih", pointer, text_size) + bytes(1))
        with open(listing, "wb") as f:
            f.write(records)
        with open(listing[:-4] + ".EXT", "wb") as f:
            f.write(texts)
    with open(tree.fbases_path, "wb") as f:
        f.write(bases)
    os.remove(tree.extended_path)


def main(demo, adapters, y2k, today=False):
    adapter_dir = bbsfix.dos_path(adapters, trailing=True)
    tree = bbsfix.build(demo, {
        "start": "TL",
        "layout": 148 if y2k else 146,
        "lines": 9 if y2k else 4,
        "config": {"pkunzip": adapter_dir, "arj": adapter_dir, "lharc": adapter_dir,
                   # DLPath holds 40 characters: the demo's folder is drive R: (make_demo.sh).
                   **({"data": "R:\\DATA\\"} if today else {})},
        # Renegade zero-fills the record of a deleted file; pointers still count from 0.
        "extended": [["An old description", "of a deleted file"], None],
        "areas": [
            {"name": "General files", "base": "GENERAL", "dir": "FILES/GENERAL",
             **({"area_dir": "R:\\FILES\\GENERAL\\"} if today else {}),
             "entries": [{"name": "RG.ZIP", "description": "Renegade BBS software",
                          "content": "not a real archive"}]},
            {"name": "Amiga music modules", "base": "MODS", "dir": "FILES/MODS",
             **({"area_dir": "R:\\FILES\\MODS\\"} if today else {}),
             "entries": MUSIC + TRACKERS + ([LONG_DIZ] if y2k else [])},
            {"name": "<< Not Used >>", "base": "NEWDIR", "area_dir": "C:DLS\\",
             "listing": False},
        ],
    })
    if today:
        todays_files(tree)
        print("Laid out as Renegade's releases of today (1.2x to 1.40) write it: 221-byte FBASES.DAT"
              " records, 124-byte listing records, each area's texts in its .EXT file.")
    else:
        print("Laid out as Renegade's " + ("Y2K releases write it: 148-byte listing"
                                           " records, nine extended lines." if y2k else
                                           "early releases write it: 146-byte listing records,"
                                           " four extended lines."))
    print(f"\nTUNELORE.CFG in {tree.start_dir}:")
    config = bbsfix.read_config(tree.config_path)
    for field, text in zip(("PkunzipPath", "ArjPath", "LharcPath", "DataPath"), config):
        print(f"  {field:12} {text}")
    if not today:
        print("\nFile areas in FBASES.DAT:")
        for area in bbsfix.read_fbases(tree.fbases_path):
            print(f"  {area.base:8} {area.name:22} {area.area_dir}")
    return 0


if __name__ == "__main__":
    args = sys.argv[1:]
    if len(args) not in (2, 3) or args[2:] not in ([], ["--y2k"], ["--today"]):
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    sys.exit(main(args[0], args[1], args[2:] == ["--y2k"], args[2:] == ["--today"]))
