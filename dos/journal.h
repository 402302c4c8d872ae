#pragma once
// Record writes that neither a kill nor a power cut can tear, made the way a database makes
// them. The writes of one unit (a listing entry's new EXTENDED.DAT record and the listing
// record that points at it) become one entry of the journal file: each write's file, place,
// old bytes and new bytes, a sequence number and a checksum over all of it. The records
// themselves are written only once the entries that cover them are on the disk, and the
// journal starts afresh only once those records are on the disk too:
//
//   units gathered -> entries appended -> journal synced (a group) -> records written
//   ... -> records synced -> journal starts again from its first byte
//
// A power cut then leaves every record old or new, and the next start writes the new bytes
// of every whole entry. Groups are synced every 2048 units or 250 milliseconds, so a run
// pays a sync now and then, not one per record. Until then, reads through a RecordFile see
// the bytes the journal holds. A text or a record added at a file's end is written at once
// (Append), where the file ends at that moment; its entry holds it too, so that the next start
// writes it again where a power cut lost it, before any pointer to it is looked at.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dos/dos_error.h"
#include "dos/file.h"
#include "dos/journal_format.h"
#include "dos/journal_replay.h"
#include "host/clock.h"

namespace dos {

class Dos;

// What a caller knows of a record's bytes in the file before it writes them.
struct OldBytes {
  bool known = false;
  std::span<const std::uint8_t> bytes;  // when known: those that exist (none behind the end)
};

// A group is synced after units units or ns nanoseconds, whichever comes first; the journal
// starts afresh once bytes bytes are in it.
struct JournalLimits {
  std::size_t units = 2048;
  std::int64_t ns = 250'000'000;
  std::uint64_t bytes = 1 << 20;
};

class Journal {
 public:
  Journal() = default;
  // Takes an empty journal file, which failures name by name (a DOS path); its first bytes are
  // mapped, so an entry costs no system call. The clock tells when a group is due; without
  // one, groups go by their count alone.
  Journal(File file, std::string name, const host::Clock* clock = nullptr, JournalLimits limits = {});
  Journal(Journal&&) noexcept = default;
  Journal& operator=(Journal&&) noexcept = default;

  bool is_open() const { return file_.is_open(); }
  // A file that later writes name (a DOS path, for the entries and reports); the journal
  // keeps a descriptor of its own. Gives the file's number for Write. A file of texts that
  // only grows has no record size.
  Result<int> Adopt(const File& file, std::string name, std::optional<std::size_t> record_size);

  // The writes up to EndUnit are one entry, replayed together or not at all.
  void BeginUnit();
  // Appends the unit's entry; when a group is due, it is written out (Flush). A failure names
  // its file in failed_name(): a write that failed is undone and dropped from the journal, so
  // no later start finishes it.
  DosError EndUnit();
  // Holds record for offset of target; the old bytes are read from the file unless the caller
  // knows them. Outside a unit the write is a unit of its own. Gives the count of bytes held.
  Result<std::size_t> Write(int target, std::uint64_t offset, std::span<const std::uint8_t> record,
                            OldBytes old = {});

  // Writes bytes at once where target ends now, so that what another program (Renegade, for
  // an upload) appended meanwhile stays whole: for a record file, gap records behind its last
  // whole record; for a file of texts, at its last byte. The write is held as well, as one of
  // the unit, for the replay. Gives the offset it was written at.
  Result<std::uint64_t> Append(int target, std::span<const std::uint8_t> bytes, std::size_t gap_records = 0);

  // Lays the bytes held for target over out, which a read at offset filled to count bytes;
  // gives the count then filled.
  std::size_t Overlay(int target, std::uint64_t offset, std::span<std::uint8_t> out,
                      std::size_t count) const;
  // Where the bytes held for target end (0 when none).
  std::uint64_t PendingEnd(int target) const;

  // Syncs the journal, then writes every record it holds.
  DosError Flush();
  // Flush, then syncs every file written; the journal then starts again from its start.
  DosError Checkpoint();
  const std::string& failed_name() const { return failed_name_; }
  DosError Close();

  // Makes this the journal that an end signal writes out (WriteHeldAtSignal): the run's one.
  void ArmForSignals();
  // For an end signal's handler, async-signal-safe: syncs the armed journal, then writes the
  // records of every entry in it not written yet, so that what the run reported as written is
  // in the files when the signal ends it.
  static void WriteHeldAtSignal();

 private:
  struct Target {
    File file;
    std::string name;
    std::optional<std::size_t> record_size;
    bool written = false;  // since the last checkpoint
    // Where the bytes held for it lie: reads outside skip the held writes.
    std::uint64_t held_from = 0;
    std::uint64_t held_end = 0;  // 0: none held
  };
  // One held write; its old and new bytes lie in bytes_, so that holding a write allocates
  // nothing once the journal has grown to its group's size.
  struct Held {
    int target;
    std::uint64_t offset;
    std::size_t old_at, old_size;  // those that existed
    std::size_t new_at, size;
    bool appended = false;  // in the file already: Append wrote it
  };
  struct Unit {
    std::size_t first;     // its writes in held_, first to end
    std::size_t end;
    std::uint64_t at = 0;  // its entry's place in the journal
  };

  std::span<const std::uint8_t> OldOf(const Held& held) const {
    return std::span(bytes_).subspan(held.old_at, held.old_size);
  }
  std::span<const std::uint8_t> NewOf(const Held& held) const {
    return std::span(bytes_).subspan(held.new_at, held.size);
  }
  // Forgets the held writes from first on.
  void DropHeld(std::size_t first);
  // Each target's place of the bytes still held.
  void MarkHeld();
  // Holds a write of target; old says its old bytes, or none for those to be read.
  Result<std::size_t> Hold(int target, std::uint64_t offset, std::span<const std::uint8_t> record, OldBytes old,
                           bool appended);
  DosError AppendEntry(std::span<const std::uint8_t> entry);
  // Writes unit's records; on a failure puts back what it wrote and gives the error.
  DosError Apply(const Unit& unit);
  DosError Fail(DosError error, int target);

  File file_;
  std::string name_;
  const host::Clock* clock_ = nullptr;
  JournalLimits limits_;
  std::vector<Target> targets_;
  std::vector<Held> held_;
  std::vector<std::uint8_t> bytes_;  // the held writes' old and new bytes, in their order
  std::vector<Unit> units_;  // appended to the journal, records not yet written
  std::vector<std::pair<int, std::uint64_t>> grown_;  // Apply's, kept to spare an allocation
  bool in_unit_ = false;
  std::size_t unit_first_ = 0;
  std::uint64_t end_ = 0;       // where the next entry goes
  std::uint64_t sequence_ = 1;  // of the next entry
  std::int64_t group_started_ns_ = 0;
  std::vector<std::uint8_t> entry_;  // kept from unit to unit, to spare an allocation
  std::vector<EntryWrite> writes_;   // the entry's writes, kept likewise
  std::string failed_name_;
  bool armed_ = false;  // for an end signal
};

}  // namespace dos
