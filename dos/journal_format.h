#pragma once
// The journal's bytes: one entry per unit of record writes, made and read here only.
//
// An entry, numbers least significant byte first:
//   0  "TLJ2"   4  checksum of bytes 12 to the end (8)   12 sequence number (8)
//   20 writes in the entry (2)   22 the entry's length (4)
//   26 the writes, each: name length (2), record size (4), bytes that existed before (4),
//      offset (8), then the name, the old bytes (as many as the record size), the new bytes

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace dos {

// One write of an entry: the file's name (a DOS path), where, and its bytes before and after.
struct EntryWrite {
  std::string_view name;
  std::uint64_t offset = 0;
  std::span<const std::uint8_t> old_bytes;  // those that existed: a prefix of the record
  std::span<const std::uint8_t> new_bytes;
};

struct Entry {
  std::uint64_t sequence = 0;
  std::size_t length = 0;
  std::vector<EntryWrite> writes;
};

// Why bytes hold no whole entry.
enum class EntryFault {
  kNone,
  kNoEntry,    // they do not start as an entry does
  kCutShort,   // an entry's start, its end missing
  kChecksum,   // the checksum does not match
  kTooLarge,   // a length, a name or a record larger than any entry of a run
  kBadCount,   // the writes counted do not fill the entry
};

// The meaning of a fault, for messages: "its checksum is wrong".
std::string_view Meaning(EntryFault fault);

// A journal larger than this was not written by a run: refused, not read.
inline constexpr std::uint64_t kLargestJournal = 256ull << 20;
// The bytes before an entry's writes.
inline constexpr std::size_t kEntryHeader = 26;

// The checksum an entry keeps of its bytes from 12 to its end: it tells a whole entry from
// one that a kill or a power cut left short (not a defence against anyone forging one; the
// replay checks where each write goes).
std::uint64_t Checksum(std::span<const std::uint8_t> bytes);
// Where an entry keeps it, and the first byte it covers.
inline constexpr std::size_t kChecksumAt = 4;
inline constexpr std::size_t kChecksumFrom = 12;

// The bytes an entry of writes takes.
std::size_t EntryLength(std::span<const EntryWrite> writes);
// Makes the entry of writes in out, which holds EntryLength(writes) bytes.
void MakeEntry(std::uint64_t sequence, std::span<const EntryWrite> writes, std::span<std::uint8_t> out);
// Walks the whole entry at the start of bytes: its sequence number and length, then, once every
// write is checked, each write in turn to each. Allocates nothing, for an end signal's handler.
using EachWrite = void (*)(const EntryWrite& write, void* context);
EntryFault WalkEntry(std::span<const std::uint8_t> bytes, std::uint64_t& sequence, std::size_t& length,
                     EachWrite each, void* context);
// Reads the whole entry at the start of bytes into entry.
EntryFault ParseEntry(std::span<const std::uint8_t> bytes, Entry& entry);

// The whole entries from a journal's start, each numbered one after the one before; they
// end at the first bytes that hold none, as a kill or a power cut leaves the tail. first_fault
// says why the first holds none (kNone when there is one, or the journal holds nothing:
// no bytes, or zeros where its first entry would start).
struct JournalEntries {
  std::vector<Entry> entries;
  EntryFault first_fault = EntryFault::kNone;
};
JournalEntries ParseJournal(std::span<const std::uint8_t> bytes);

}  // namespace dos
