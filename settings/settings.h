#pragma once
// The settings the programs take from the environment, read once in main: the environment's
// text in, checked values out. A value that is not valid is a problem the program shows
// before it touches anything; each program looks only at the settings it uses.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/problem.h"
#include "dos/drive_map.h"

namespace settings {

inline constexpr char kDrives[] = "TUNELORE_DRIVES";
inline constexpr char kLog[] = "TUNELORE_LOG";
inline constexpr char kExtendedLines[] = "TUNELORE_EXTENDED_LINES";
inline constexpr char kBackupGenerations[] = "TUNELORE_BACKUP_GENERATIONS";
inline constexpr char kReadAhead[] = "TUNELORE_READ_AHEAD";
inline constexpr char kArchiveMaxBytes[] = "TUNELORE_ARCHIVE_MAX_BYTES";
inline constexpr char kArchiveMaxEntries[] = "TUNELORE_ARCHIVE_MAX_ENTRIES";
inline constexpr char kArchiveSeconds[] = "TUNELORE_ARCHIVE_SECONDS";
inline constexpr char kTerm[] = "TERM";
inline constexpr char kPath[] = "PATH";
inline constexpr char kTempFolder[] = "TMPDIR";
inline constexpr char kSongLengths[] = "TUNELORE_SONGLENGTHS";

// Earlier backups kept by default, and at most.
inline constexpr int kDefaultGenerations = 5;
inline constexpr int kMostGenerations = 999;
// Listing entries whose modules are opened ahead of the walk, by default and at most.
inline constexpr int kDefaultReadAhead = 32;
inline constexpr int kMostReadAhead = 256;

// How much one archive may unpack to: bytes in all and entries.
struct ArchiveLimits {
  std::uint64_t max_bytes = 256ull << 20;
  std::uint64_t max_entries = 10000;
};

struct Settings {
  dos::DriveMap drives = dos::DriveMap::Default();  // TUNELORE_DRIVES
  // TUNELORE_LOG: the run log's DOS path, TUNELORE.LOG in the start directory when unset or
  // empty; none when it is "off" (any case).
  std::optional<std::string> log = std::string("TUNELORE.LOG");
  std::optional<int> extended_lines;  // TUNELORE_EXTENDED_LINES: 4 or 9; none when not set
  int backup_generations = kDefaultGenerations;
  int read_ahead_window = kDefaultReadAhead;
  ArchiveLimits archive_limits;
  std::uint64_t archive_seconds = 600;  // the most one archive may take in tunelore's own unpacker
  std::string term;                 // TERM; empty when not set
  std::string path = "/usr/bin:/bin";  // PATH, where programs are looked for
  std::string song_lengths;         // TUNELORE_SONGLENGTHS: the song lengths' file, a host path; empty when not set
  std::string temp_folder = "/tmp";    // TMPDIR where it is an absolute path: scratch folders go there
  // By the setting's name, those whose values are not valid (they keep their defaults).
  std::map<std::string_view, std::string> problems;

  // The first problem among the named settings, in the order named.
  common::Problem ProblemOf(std::initializer_list<std::string_view> names) const;
};

// The settings from environment entries of the form NAME=VALUE (the third argument of main).
Settings Read(const char* const* environment);

// The archive limits as entries of that form, for a command line: the unpacker that serves a
// run is handed them so, and reads them with Read.
std::vector<std::string> ArchiveLimitWords(const ArchiveLimits& limits);

}  // namespace settings
