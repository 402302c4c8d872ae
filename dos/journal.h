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
// of every whole entry. Groups are synced every few hundred units or milliseconds, so a run
// pays a sync now and then, not one per record. Until then, reads through a RecordFile see
// the bytes the journal holds.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos_error.h"
#include "dos/file.h"
#include "host/clock.h"

namespace dos {

class Dos;

// What a caller knows of a record's bytes in the file before it writes them.
struct OldBytes {
  bool known = false;
  std::span<const std::uint8_t> bytes;  // when known: those that exist (none behind the end)
};

// A file whose writes a journal may hold: record files, whose entries are whole records at
// record boundaries, or files of texts that only grow (record_size kAppended).
inline constexpr std::size_t kAppended = 0;

class Journal {
 public:
  Journal() = default;
  // Takes an empty journal file; its first bytes are mapped, so an entry costs no system call.
  // The clock tells when a group is due; without one, groups go by their count alone.
  explicit Journal(File file, const host::Clock* clock = nullptr);
  Journal(Journal&&) noexcept = default;
  Journal& operator=(Journal&&) noexcept = default;

  bool is_open() const { return file_.is_open(); }
  // A file that later writes name (a DOS path, for the entries and reports); the journal
  // keeps a descriptor of its own. Gives the file's number for Write.
  Result<int> Adopt(const File& file, std::string name, std::size_t record_size);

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

 private:
  struct Target {
    File file;
    std::string name;
    std::size_t record_size = 0;
    bool written = false;  // since the last checkpoint
    std::map<std::uint64_t, std::vector<std::uint8_t>> pending;  // by offset, the latest bytes
  };
  struct Held {
    int target;
    std::uint64_t offset;
    std::vector<std::uint8_t> old_bytes;  // those that existed
    std::vector<std::uint8_t> bytes;
  };
  struct Unit {
    std::size_t first;     // its writes in held_, first to end
    std::size_t end;
    std::uint64_t at = 0;  // its entry's place in the journal
  };

  DosError Append(std::span<const std::uint8_t> entry);
  // Writes unit's records; on a failure puts back what it wrote and gives the error.
  DosError Apply(const Unit& unit);
  DosError Fail(DosError error, int target);

  File file_;
  const host::Clock* clock_ = nullptr;
  std::vector<Target> targets_;
  std::vector<Held> held_;
  std::vector<Unit> units_;  // appended to the journal, records not yet written
  bool in_unit_ = false;
  std::size_t unit_first_ = 0;
  std::uint64_t end_ = 0;       // where the next entry goes
  std::uint64_t sequence_ = 1;  // of the next entry
  std::int64_t group_started_ns_ = 0;
  std::vector<std::uint8_t> entry_;  // kept from unit to unit, to spare an allocation
  std::string failed_name_;
};

// A file the replay may write: one of the run's own, by identity, and how its entries lie.
struct JournalTarget {
  std::string name;  // a DOS path
  FileIdentity identity;
  std::size_t record_size = kAppended;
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

struct ReplayReport {
  // Set when the journal holds an entry that is no write of this run's: nothing was written,
  // and why says what was wrong.
  bool refused = false;
  std::string why;
  std::vector<ReplayedRecord> records;  // those that did not already hold their new bytes
};

// Reads the whole entries of journal and writes what they hold, opening the files through dos.
// Every write must name one of targets (by identity) and lie in it as its kind says: a whole
// record at a record boundary no further than one record behind the end (as the entries
// before it left the file), or a text no further than the end. A unit one of whose records
// was changed by someone since is left whole. Written files are synced before this returns;
// the journal itself is not changed.
Result<ReplayReport> ReplayJournal(Dos& dos, File& journal, std::span<const JournalTarget> targets);

}  // namespace dos
