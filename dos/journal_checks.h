#pragma once
// The replay's checks of a stopped run's journal, made before anything is written: every
// write names a file of the run by identity and lies in it as the file's kind says, and each
// record still holds bytes the run left there. What passes becomes a plan that
// ApplyReplay writes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dos/dos_error.h"
#include "dos/file.h"
#include "dos/journal_format.h"

namespace dos {

class Dos;

// A file the replay may write: one of the run's own, by identity, and how its entries lie.
struct JournalTarget {
  std::string name;  // a DOS path
  FileIdentity identity;
  // A record file's entries are whole records at record boundaries; a file of texts that only
  // grows has no record size.
  std::optional<std::size_t> record_size;
  // Where the file's layout is not known, a second record size it may have: the entries then
  // write records of one of the two, the same in every entry.
  std::size_t other_record_size = 0;
};

enum class Replay {
  kFinished,      // the record held its old bytes or a mix of old and new: now the new
  kChangedSince,  // the record holds bytes that are neither: left as it is
};

struct ReplayedRecord {
  Replay outcome;
  std::string name;         // the file, as the run names it
  std::uint64_t index = 0;  // the record's index in it (the byte offset of an appended text)
  bool text = false;        // an appended text, not a record
};

// A file the journal writes, opened once.
struct PlannedFile {
  const JournalTarget* target;
  File file;
  std::uint64_t size;        // as the entries leave it
  std::optional<std::size_t> record_size;  // the target's, or its other where the first entry chose it
  bool chosen = false;       // an entry has written the file
};

// One record's place and the bytes the replay leaves there.
struct PlannedRecord {
  int file;
  std::uint64_t offset;
  std::span<const std::uint8_t> bytes;  // the last entry's new bytes, in the journal's bytes
  Replay outcome;
  bool holds_them = false;  // the file already holds bytes: nothing to write
};

// What a replay would do; its spans point into the journal's bytes.
struct ReplayPlan {
  bool refused = false;
  std::string why;  // when refused: what was wrong
  std::vector<PlannedFile> files;
  std::vector<PlannedRecord> records;
};

// Checks every write of entries against targets (opening the files through dos) and reads
// what each record holds now; nothing is written. A unit one of whose records was changed by
// someone since is left whole.
Result<ReplayPlan> CheckJournal(Dos& dos, std::span<const Entry> entries, std::span<const JournalTarget> targets);

}  // namespace dos
