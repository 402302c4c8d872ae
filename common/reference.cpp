/*
 * Holds the names and meanings of options, settings and exit codes as constant tables, and lays
 * such tables out as help text. An entry that several programs share is one constant copied into
 * each of their tables, so its wording is changed in one place. The three reference functions
 * bundle the tables of one program as spans, which stay valid because the tables live as long as
 * the program. HelpList sets the width of the name column and leaves the meaning beside it to
 * AppendWrapped.
 */
#include "common/reference.h"

#include <algorithm>
#include <array>

namespace common {
namespace {

// The pieces of a meaning are joined by the compiler with nothing between them, so each piece but
// the last needs its own blank at the end. Line breaks in the source have no effect on the help,
// which is wrapped anew.
constexpr ReferenceEntry kDrives{
    "TUNELORE_DRIVES",
    "how DOS drive letters map to host folders, for example C=/home/sysop/dos;D=/srv "
    "(default: C: is the host's root)"};
constexpr ReferenceEntry kExtendedLines{
    "TUNELORE_EXTENDED_LINES", "4 or 9: the EXTENDED.DAT layout where the files cannot tell it"};
constexpr ReferenceEntry kBackupGenerations{
    "TUNELORE_BACKUP_GENERATIONS",
    "how many earlier backups are kept in dated folders inside backup/, a whole number from 0 "
    "to 999 (default 5; 0 keeps none)"};
constexpr ReferenceEntry kLog{
    "TUNELORE_LOG",
    "the run log's file as a DOS path, or off (default: TUNELORE.LOG in the start directory)"};
constexpr ReferenceEntry kArchiveMaxBytes{
    "TUNELORE_ARCHIVE_MAX_BYTES",
    "the most one archive may unpack to, in bytes, a whole number above 0 (default 268435456, "
    "256 MiB)"};
constexpr ReferenceEntry kArchiveMaxEntries{
    "TUNELORE_ARCHIVE_MAX_ENTRIES",
    "the most entries one archive may hold, a whole number above 0 (default 10000)"};
constexpr ReferenceEntry kArchiveSeconds{
    "TUNELORE_ARCHIVE_SECONDS",
    "the most seconds one archive may take where the archiver is tunelore's own adapter, "
    "served by one unpacker for the run, a whole number above 0 (default 600)"};
constexpr ReferenceEntry kReadAhead{
    "TUNELORE_READ_AHEAD",
    "how many listing entries ahead of the walk the plain modules are opened and asked of the "
    "disk, a whole number from 0 to 256 (default 32; 0 turns it off)"};

constexpr ReferenceEntry kTempFolder{
    "TMPDIR",
    "where --describe and --files-bbs make their scratch folder, an absolute path (default /tmp)"};

constexpr ReferenceEntry kSongLengths{
    "TUNELORE_SONGLENGTHS",
    "the High Voltage SID Collection's Songlengths.md5 as a host path: with --all-formats, SID "
    "tunes are described with their songs' lengths (default: none)"};

// The order here is the order in which AllSettings and tunelore's help give the settings. A new
// setting's constant shows up nowhere until it is listed here; the array takes its size from the
// list.
constexpr std::array kAllSettings{kDrives,          kExtendedLines,     kBackupGenerations, kLog,
                                  kArchiveMaxBytes, kArchiveMaxEntries, kArchiveSeconds,    kReadAhead,
                                  kSongLengths, kTempFolder};

constexpr ReferenceEntry kHelp{"--help",
                               "the synopsis, the settings and the exit codes; nothing is read "
                               "or created"};
constexpr ReferenceEntry kVersion{"--version", "the version"};
// Starts at 2, so it suits only a program that gives 2 no other meaning. The tunelore table has
// its own entry from 3 on, because there 2 stands for a wrong command line.
constexpr ReferenceEntry kInputOutput{
    "2 to 101",
    "an input/output failure: the DOS error number, reported on standard error; 101 also for a "
    "full disk or a write over the file-size limit (ulimit -f)"};

// The sizes written out in these tables must follow the entries. One entry too many does not
// compile, but one too few compiles and leaves an entry with an empty name and meaning at the end,
// which HelpList would print as a line of blanks.
constexpr std::array<ReferenceEntry, 4> kTuneloreModes{{
    {"1",
     "adds the summary line: into an empty description, else into the first empty extended "
     "line unless a line before it holds the summary already. The description is not "
     "compared: the run after the one that filled it puts a second copy into extended line 1, "
     "and later runs change nothing"},
    {"2",
     "adds the summary line unless the description already is it: into an empty description, "
     "else into the first empty extended line but the last, else over the last line"},
    {"3", "replaces the one-line description with the summary line"},
    {"4", "replaces the extended lines with the module's labelled values"},
}};

// The longest name, --describe=long with 15 characters, puts the meanings behind 2 + 15 + 2 = 19
// characters. A longer name of up to 28 would move the whole list to the right.
constexpr std::array<ReferenceEntry, 8> kTuneloreOptions{{
    {"--all-areas", "every file area of FBASES.DAT whose listing exists, in file order"},
    {"--all-formats", "modules of every tracker format the module library reads, and SID tunes"},
    {"--describe",
     "the words are files (host paths), each a module or a ZIP, ARJ or LZH archive holding one, "
     "described on its own: its summary line on standard output; no TUNELORE.CFG, listing or "
     "data directory is needed (also --describe=short)"},
    {"--describe=long", "as --describe, with mode 4's four labelled lines, one a line"},
    {"--files-bbs",
     "the one word is a folder: a FILES.BBS list on standard output of every module there and "
     "every archive holding one; with --describe=long the labelled lines follow as further "
     "lines"},
    kHelp,
    kVersion,
    {"--", "ends the options: the words after it are the listing and the mode, whatever they "
           "start with"},
}};

constexpr std::array<ReferenceEntry, 8> kTuneloreExitCodes{{
    {"0", "a normal end, --help, --version, or the usage text"},
    {"1",
     "an orderly stop with a message: TUNELORE.CFG, a file to back up, FBASES.DAT, "
     "EXTENDED.DAT, the listing or a module file missing; no file area for the listing; "
     "another run using temp; FBASES.DAT, a listing and EXTENDED.DAT (or .EXT) that fit no "
     "record layout, mix generations, or leave EXTENDED.DAT's layout open; a backup copy that "
     "would be the file it backs up; a log that is a file of the run or lies in a folder it "
     "works in; a backup folder that is a symbolic link, or a temp linked to a folder of the "
     "BBS or of the run; a day's generations that cannot make way; a setting that is not "
     "valid"},
    {"2", "an unknown option, a listing word given with --all-areas, or --describe without a "
          "file or --files-bbs without one folder: one line and the usage on standard error; "
          "nothing is read or created"},
    {"3 to 101",
     "an input/output failure: the DOS error number, reported on standard error (file not "
     "found, DOS error 2, ends with 3 as path not found does); 101 also for a full disk or a "
     "write over the file-size limit (ulimit -f)"},
    {"110",
     "the walk went to its end, but at least one archive could not be unpacked: its archiver "
     "could not be started or failed (tunelore's own unpacker also when it crashed on the "
     "archive or gave no answer in time), it refused the archive or found it over a limit, or "
     "the archive's command line would have been cut at 255 characters; with --describe or "
     "--files-bbs, such an archive among the files"},
    {"111", "with --describe: a file is not a module nor a ZIP, ARJ or LZH archive, or its module "
            "is none the rules describe"},
    {"112", "with --describe: an archive holds no module"},
    {"113",
     "with --describe or --files-bbs: a file or the folder cannot be read, or a file's name does "
     "not fit FILES.BBS; with several files the code is the highest of theirs"},
}};

// The name may hold blanks, as it is printed whole; only meanings are split into words.
constexpr std::array<ReferenceEntry, 4> kSetupOptions{{
    {"--show",
     "prints the four paths of TUNELORE.CFG, one a line: PKUNZIP=..., ARJ=..., LHARC=... and "
     "DATA=...; nothing is created"},
    {"--set NAME=PATH ...",
     "stores paths as the form would: NAME is PKUNZIP, ARJ, LHARC or DATA, in either case; "
     "PATH goes into capitals with a trailing backslash, slashes stored as backslashes, at most "
     "255 characters, and an empty PATH skips that kind of archive; a PATH without any slash or "
     "backslash is refused, as the shell took its backslashes (quote it). TUNELORE.CFG is made "
     "with the default paths first when it is missing, and written whole when it is cut short, keeping the paths it still holds; "
     "standard error says which files tunelore will not find"},
    kHelp,
    kVersion,
}};

// A program lists only the settings it heeds, each a copy of the shared constant, so its help
// cannot differ in wording from tunelore's.
constexpr std::array kSetupSettings{kDrives};

constexpr std::array<ReferenceEntry, 3> kSetupExitCodes{{
    {"0", "a normal end, --help or --version"},
    {"1",
     "an orderly stop with a message: no terminal for the form, a wrong command line, no "
     "TUNELORE.CFG, or one cut short, for --show"},
    kInputOutput,
}};

constexpr std::array<ReferenceEntry, 2> kDirviewOptions{{kHelp, kVersion}};

constexpr std::array kDirviewSettings{kDrives, kExtendedLines};

constexpr std::array<ReferenceEntry, 3> kDirviewExitCodes{{
    {"0", "the listing was shown, or --help or --version"},
    {"1", "a file could not be opened or read, is no listing, or its layout is not clear"},
    {"2", "a wrong command line: no listing, a word too many, or an unknown option"},
}};

constexpr std::size_t kWidth = 80;
// The longest name that may still widen the column; TUNELORE_ARCHIVE_MAX_ENTRIES has just these 28
// characters. With it the meanings start behind 32 characters and have 48 left on a line.
constexpr std::size_t kWidestName = 28;

// Expects the last line of out to be filled up to column already, since it counts from there
// without looking. Fills each line with as many words as fit and ends with a line feed, which is
// all that an empty text adds.
void AppendWrapped(std::string& out, std::string_view text, std::size_t column) {
  std::size_t at = column;
  bool first = true;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    const std::string_view word = text.substr(0, blank);
    // The last word has no blank behind it. Without this case npos + 1 would wrap to 0, the text
    // would stay as it is and the loop would not end.
    text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
    // The 1 is the blank before the word: at 74, a word of 5 ends at 80 and stays, one of 6 goes
    // to the next line. The first word of a line is not tested, so one too wide for the column
    // runs over the edge rather than leaving an empty line above it.
    if (!first && at + 1 + word.size() > kWidth) {
      out += '\n';
      out.append(column, ' ');
      at = column;
      first = true;
    }
    if (!first) {
      out += ' ';
      ++at;
    }
    out += word;
    at += word.size();
    first = false;
  }
  out += '\n';
}

}  // namespace

const ProgramReference& TuneloreReference() {
  // The fields are filled by position and the last four share one type, so two tables swapped by
  // mistake would still compile.
  static const ProgramReference reference{"tunelore", kTuneloreModes, kTuneloreOptions,
                                          kAllSettings, kTuneloreExitCodes};
  return reference;
}

const ProgramReference& SetupReference() {
  static const ProgramReference reference{"tunelore-setup", {}, kSetupOptions, kSetupSettings,
                                          kSetupExitCodes};
  return reference;
}

const ProgramReference& DirviewReference() {
  static const ProgramReference reference{"dirview", {}, kDirviewOptions, kDirviewSettings,
                                          kDirviewExitCodes};
  return reference;
}

std::span<const ReferenceEntry> AllSettings() { return kAllSettings; }

// Each list ends with a line feed, so the one before the second heading makes an empty line
// between the two. Modes and options are not included; HelpList takes them on their own.
std::string HelpSettingsAndExitCodes(const ProgramReference& reference) {
  return "Settings (environment variables):\n" + HelpList(reference.settings) + "\nExit codes:\n" +
         HelpList(reference.exit_codes);
}

// Goes over the entries twice, as the column must be known before the first line is written. An
// empty list gives an empty string.
std::string HelpList(std::span<const ReferenceEntry> entries) {
  std::size_t widest = 0;
  for (const ReferenceEntry& entry : entries)
    if (entry.name.size() <= kWidestName) widest = std::max(widest, entry.name.size());
  const std::size_t column = 2 + widest + 2;
  std::string out;
  for (const ReferenceEntry& entry : entries) {
    out += "  ";
    out += entry.name;
    // True just for the names passed over above, as any other is at most widest. The meaning then
    // starts on a line of its own, in the same column.
    if (entry.name.size() > widest) {
      out += '\n';
      out.append(column, ' ');
    } else {
      // Cannot go below zero, and leaves at least the two blanks of the gap: --help among
      // tunelore's options gets 19 - 2 - 6 = 11.
      out.append(column - 2 - entry.name.size(), ' ');
    }
    AppendWrapped(out, entry.meaning, column);
  }
  return out;
}

}  // namespace common
