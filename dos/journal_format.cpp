/*
 * Turns the writes of a unit into the bytes of one journal entry and reads them back. MakeEntry
 * fills a buffer sized by EntryLength and puts the checksum in last. WalkEntry tests the magic,
 * the length and the checksum before it looks at a write, and ParseEntry and ParseJournal build on
 * it. The names and bytes read back are views into the span that was parsed, so that memory must
 * outlive them.
 */
#include "dos/journal_format.h"

#include <algorithm>
#include <cstring>

namespace dos {
namespace {

constexpr std::uint8_t kMagic[4] = {'T', 'L', 'J', '2'};
constexpr std::size_t kWriteHeader = 18;
// Anything larger is no entry this program wrote.
constexpr std::size_t kLargestRecord = 1 << 20;
constexpr std::size_t kLargestName = 4096;
constexpr std::size_t kLargestEntry = 4 << 20;

// Shifts rather than copies, so the order of bytes is the same on every machine: 0x1234 in 2 bytes
// becomes 34 12. Bits above the given bytes are dropped.
void Put(std::uint8_t* at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t Get(const std::uint8_t* at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= std::uint64_t{at[i]} << (8 * i);
  return value;
}

}  // namespace

std::uint64_t Checksum(std::span<const std::uint8_t> bytes) {
  // The length is mixed into the start value, as zero bytes alone would add little to tell inputs
  // apart. Whole words go first, then the rest byte by byte: 20 bytes make two words and four
  // single steps.
  std::uint64_t sum = 0x9E3779B97F4A7C15ull ^ bytes.size();
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data() + i, 8);
    sum = (sum ^ word) * 0xFF51AFD7ED558CCDull;
    sum ^= sum >> 32;
  }
  for (; i < bytes.size(); ++i) sum = (sum ^ bytes[i]) * 0x100000001B3ull;
  return sum ^ (sum >> 29);
}

std::string_view Meaning(EntryFault fault) {
  switch (fault) {
    case EntryFault::kNone: return "it holds whole entries";
    case EntryFault::kNoEntry: return "it does not start with an entry";
    case EntryFault::kCutShort: return "its first entry is cut short, as a run stopped while writing it leaves it";
    case EntryFault::kChecksum: return "the checksum of its first entry is wrong";
    case EntryFault::kTooLarge: return "its first entry is larger than any entry of a run";
    case EntryFault::kBadCount: return "its first entry's count of writes does not match its length";
  }
  return "it holds no entry";
}

std::size_t EntryLength(std::span<const EntryWrite> writes) {
  std::size_t length = kEntryHeader;
  // Old bytes take a full record's room even where fewer existed, hence twice the new size: a
  // 10-byte name and a 100-byte record give 26 + 18 + 10 + 200 = 254.
  for (const EntryWrite& write : writes) length += kWriteHeader + write.name.size() + 2 * write.new_bytes.size();
  return length;
}

void MakeEntry(std::uint64_t sequence, std::span<const EntryWrite> writes, std::span<std::uint8_t> out) {
  std::uint8_t* const at = out.data();
  // Where fewer old bytes existed than the record is long, the rest of their room stays zero
  // instead of keeping what a reused buffer held.
  std::fill(out.begin(), out.end(), std::uint8_t{0});
  std::copy(kMagic, kMagic + 4, at);
  Put(at + 12, sequence, 8);
  Put(at + 20, writes.size(), 2);
  Put(at + 22, out.size(), 4);
  std::uint8_t* write_at = at + kEntryHeader;
  for (const EntryWrite& write : writes) {
    const std::size_t size = write.new_bytes.size();
    Put(write_at, write.name.size(), 2);
    Put(write_at + 2, size, 4);
    Put(write_at + 6, write.old_bytes.size(), 4);
    Put(write_at + 10, write.offset, 8);
    write_at = std::copy(write.name.begin(), write.name.end(), write_at + kWriteHeader);
    std::copy(write.old_bytes.begin(), write.old_bytes.end(), write_at);
    // The new bytes start a whole record size on, however many old bytes were copied; Writes looks
    // for them there.
    write_at = std::copy(write.new_bytes.begin(), write.new_bytes.end(), write_at + size);
  }
  // Must come last: it covers the sequence, count and length fields as well as the writes.
  Put(at + kChecksumAt, Checksum(out.subspan(kChecksumFrom)), 8);
}

namespace {

// The writes of an entry whose header and checksum are right, in turn, each to each when
// there is one; gives the fault of the first that does not fit.
EntryFault Writes(std::span<const std::uint8_t> bytes, std::size_t count, EachWrite each, void* context) {
  std::size_t at = kEntryHeader;
  for (std::size_t i = 0; i < count; ++i) {
    // at never passes the end, so this subtraction cannot wrap: the caller ensures a full entry
    // header, and each step forward is checked first.
    if (bytes.size() - at < kWriteHeader) return EntryFault::kBadCount;
    const std::size_t name_length = Get(&bytes[at], 2);
    const std::size_t size = Get(&bytes[at + 2], 4);
    const std::size_t existed = Get(&bytes[at + 6], 4);
    EntryWrite write;
    write.offset = Get(&bytes[at + 10], 8);
    at += kWriteHeader;
    // Bounding the sizes before they are added up keeps the sum below from overflowing.
    if (size > kLargestRecord || name_length > kLargestName) return EntryFault::kTooLarge;
    if (existed > size || bytes.size() - at < name_length + 2 * size) return EntryFault::kBadCount;
    write.name = {reinterpret_cast<const char*>(&bytes[at]), name_length};
    write.old_bytes = bytes.subspan(at + name_length, existed);
    write.new_bytes = bytes.subspan(at + name_length + size, size);
    at += name_length + 2 * size;
    if (each) each(write, context);
  }
  // Bytes left over after the last write are a fault too, so count and length must agree exactly.
  return at == bytes.size() ? EntryFault::kNone : EntryFault::kBadCount;
}

}  // namespace

EntryFault WalkEntry(std::span<const std::uint8_t> bytes, std::uint64_t& sequence, std::size_t& length,
                     EachWrite each, void* context) {
  // Fewer than four bytes count as cut short while they match the magic's start: "TL" does, "TX"
  // is no entry.
  if (bytes.size() < 4) return bytes.empty() || std::equal(bytes.begin(), bytes.end(), kMagic) ? EntryFault::kCutShort : EntryFault::kNoEntry;
  if (!std::equal(kMagic, kMagic + 4, bytes.begin())) return EntryFault::kNoEntry;
  if (bytes.size() < kEntryHeader) return EntryFault::kCutShort;
  // The sequence and length are set before the checksum is tested, so a caller may rely on them
  // only when kNone is returned.
  sequence = Get(&bytes[12], 8);
  const std::size_t count = Get(&bytes[20], 2);
  length = Get(&bytes[22], 4);
  if (length > kLargestEntry) return EntryFault::kTooLarge;
  if (length < kEntryHeader) return EntryFault::kBadCount;
  if (length > bytes.size()) return EntryFault::kCutShort;
  // Narrowed to this entry first, since the journal's later entries may follow in the same span.
  bytes = bytes.first(length);
  if (Checksum(bytes.subspan(kChecksumFrom)) != Get(&bytes[kChecksumAt], 8)) return EntryFault::kChecksum;
  // Every write checked before the first is given.
  if (const EntryFault fault = Writes(bytes, count, nullptr, nullptr); fault != EntryFault::kNone) return fault;
  return Writes(bytes, count, each, context);
}

EntryFault ParseEntry(std::span<const std::uint8_t> bytes, Entry& entry) {
  entry.writes.clear();
  return WalkEntry(bytes, entry.sequence, entry.length,
                   [](const EntryWrite& write, void* context) { static_cast<Entry*>(context)->writes.push_back(write); },
                   &entry);
}

JournalEntries ParseJournal(std::span<const std::uint8_t> bytes) {
  JournalEntries parsed;
  const std::span<const std::uint8_t> head = bytes.first(std::min(bytes.size(), kEntryHeader));
  if (std::all_of(head.begin(), head.end(), [](std::uint8_t b) { return b == 0; })) return parsed;
  for (std::size_t at = 0; at < bytes.size();) {
    Entry entry;
    const EntryFault fault = ParseEntry(bytes.subspan(at), entry);
    if (fault != EntryFault::kNone) {
      if (parsed.entries.empty()) parsed.first_fault = fault;
      break;
    }
    // A whole entry with the wrong number also ends the list, such as one from before the journal
    // started again: after 7 and 8, a 5 is not taken. The first entry may have any number.
    if (!parsed.entries.empty() && entry.sequence != parsed.entries.back().sequence + 1) break;
    at += entry.length;
    parsed.entries.push_back(std::move(entry));
  }
  return parsed;
}

}  // namespace dos
