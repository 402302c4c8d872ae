#include "tunelore/help_text.h"

#include "common/version.h"

namespace tunelore {

std::string HelpText() {
  return R"(Usage: tunelore [--all-formats] LISTING MODE
       tunelore --all-areas [--all-formats] MODE
       tunelore --help | --version

Describes the MOD music modules of a Renegade BBS file area. Every entry of the
listing LISTING (a .DIR file in the data path of TUNELORE.CFG; ".DIR" may be left
off) that is a module, or a ZIP, ARJ or LZH archive holding one, gets its
description by MODE:
  1  adds the summary line where there is room, unless it is there already
  2  adds the summary line unless the description already is it
  3  replaces the one-line description with the summary line
  4  replaces the extended lines with the module's labelled values

Options:
  --all-areas    every file area of FBASES.DAT whose listing exists, in file order
  --all-formats  modules of every tracker format the module library reads
  --help         this text
  --version      the version

TUNELORE.CFG (made by tunelore-setup) is read from the current directory; the
listing and EXTENDED.DAT are copied into backup/ there before the first change,
and archives are unpacked into temp/ there.

Settings (environment variables):
  TUNELORE_DRIVES              DOS drives on the host, e.g. C=/home/sysop/dos;D=/srv
                               (default: C: is the host's root)
  TUNELORE_LOG                 the run log's file as a DOS path, or off
                               (default: TUNELORE.LOG in the current directory)
  TUNELORE_EXTENDED_LINES      4 or 9: the EXTENDED.DAT layout where files cannot tell
  TUNELORE_BACKUP_GENERATIONS  earlier backups kept in backup/ (0 to 999, default 5)
  TUNELORE_ARCHIVE_MAX_BYTES   the most one archive may unpack to, in bytes
                               (default 268435456, 256 MiB)
  TUNELORE_ARCHIVE_MAX_ENTRIES the most entries one archive may hold (default 10000)
  TUNELORE_ARCHIVE_SECONDS     the most seconds one archive may take in tunelore's
                               own unpacker (default 600)
  TUNELORE_READ_AHEAD          modules opened ahead of the walk (0 to 256, default 32)

Exit codes:
  0         a normal end
  1         an orderly stop with a message (a file missing, another run, ...)
  2 to 101  an input/output failure: the DOS error number, reported on stderr
  110       the run ended, but at least one archive could not be unpacked

The manual: TUNELORE.DOC, and tunelore(1).
)";
}

std::string VersionText() { return std::string("tunelore ") + common::kVersion + "\n"; }

}  // namespace tunelore
