#pragma once
// A record write that a kill cannot tear, made the way a database makes one. Before the
// record is written, the journal file receives one entry: the file's name, where the record
// lies, its old bytes and its new bytes, and a checksum over all of it. A kill can then cut
// short either the entry (its checksum fails: the record was not touched yet) or the record
// (the entry is whole), and the next start finishes the write from the entry.
//
// The entry is not synced: it guards against kills, whose writes stay in the page cache;
// the files themselves are synced at the end of a run.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_error.h"
#include "dos/file.h"

namespace dos {

class Dos;

// What a caller knows of a record's bytes in the file before it writes them.
struct OldBytes {
  bool known = false;
  std::span<const std::uint8_t> bytes;  // when known: those that exist (none behind the end)
};

class Journal {
 public:
  Journal() = default;
  // Takes an empty journal file; its first bytes are mapped, so an entry costs no system call.
  explicit Journal(File file);

  bool is_open() const { return file_.is_open(); }
  // Writes record at offset of target, which the entry names by name: the entry first, then
  // the record. The old bytes are read from the file unless the caller knows them. Gives the
  // count of the record's bytes written, as File::WriteAt does.
  Result<std::size_t> Write(File& target, std::string_view name, std::uint64_t offset,
                            std::span<const std::uint8_t> record, OldBytes old = {});
  DosError Close() { return file_.Close(); }

 private:
  File file_;
  std::vector<std::uint8_t> entry_;  // kept from write to write, to spare an allocation
};

enum class Replay {
  kNothing,       // no whole entry, or its record already holds the new bytes
  kFinished,      // the record held its old bytes or a mix of old and new: now the new
  kChangedSince,  // the record holds bytes that are neither: left as it is
  kMissing,       // the file the entry names cannot be opened: left as it is
};

struct ReplayReport {
  Replay outcome = Replay::kNothing;
  std::string name;         // the file the entry names
  std::uint64_t index = 0;  // the record's index in it
};

// Reads the entry in journal and finishes the write it shows cut short, opening the named
// file through dos (in the current directory of the run that wrote it). A finished record
// is synced before this returns. The journal itself is not changed.
Result<ReplayReport> ReplayJournal(Dos& dos, File& journal);

}  // namespace dos
