#pragma once
// The walk over one listing: every record shown in the status line, its module found (plain,
// or unpacked from an archive into TempDir) and described, TempDir emptied after each.

#include <cstdint>
#include <optional>
#include <string>

#include "tunelore/entry.h"
#include "tunelore/program.h"

namespace tunelore {

enum class Archiver { kPkunzip, kArj, kLharc };

// What became of one listed archive. Every result but kUnpacked counts as a failed archive.
struct ArchiveOutcome {
  enum Result { kUnpacked, kTooLong, kNotStarted, kFailed };
  Result result = kUnpacked;
  std::string problem;   // why: for kNotStarted the DOS error, for kFailed what the archiver wrote
  std::string archiver;  // the archiver's DOS path
  int exit_code = 0;     // kFailed: the archiver's exit code
};

// Walks the area's listing, in the layout of program.layouts.
void WalkListing(Program& program, const FileArea& area);
// Starts the archiver on the area's listed archive in TempDir and waits for it; an archive
// whose program path or command tail would be longer than a short text is not started.
ArchiveOutcome RunArchiver(Program& program, const FileArea& area, const Text& file_name, Archiver archiver);
// Hands the first module that the search of TempDir returns (by NamesModule) to ProcessModule
// for the entry; nothing when TempDir holds none.
std::optional<EntryResult> FindExtractedModule(Program& program, const Entry& entry);
// Deletes every ordinary file in TempDir (the current directory); read-only ones too. Links
// and files with more than one name are left, named on the console when tell_foreign.
void EmptyTempDir(Program& program, bool tell_foreign);

}  // namespace tunelore
