#include "dos/journal.h"

#include <algorithm>
#include <cstring>

#include "dos/dos.h"

namespace dos {
namespace {

// An entry, numbers least significant byte first:
//   0  "TLJ1"            4  checksum of bytes 12 to the end (8)
//   12 name length (2)   14 record size (4)   18 bytes that existed before (4)
//   22 offset (8)        30 name, old bytes (as many as the record size), new bytes
constexpr std::uint8_t kMagic[4] = {'T', 'L', 'J', '1'};
constexpr std::size_t kChecksumAt = 4;
constexpr std::size_t kCovered = 12;
constexpr std::size_t kHeader = 30;
// Anything larger is no entry this program wrote.
constexpr std::size_t kLargestEntry = 1 << 20;

void Put(std::uint8_t* at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t Get(const std::uint8_t* at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= std::uint64_t{at[i]} << (8 * i);
  return value;
}

// Tells a whole entry from one that a kill cut short (not a defence against anyone forging
// one): eight bytes at a time, mixed by multiplication.
std::uint64_t Checksum(std::span<const std::uint8_t> bytes) {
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

struct Entry {
  std::string_view name;
  std::uint64_t offset = 0;
  std::span<const std::uint8_t> old_bytes;  // those that existed: a prefix of the record
  std::span<const std::uint8_t> new_bytes;
};

// The entry at the start of bytes, or false when there is no whole one.
bool ParseEntry(std::span<const std::uint8_t> bytes, Entry& entry) {
  if (bytes.size() < kHeader || !std::equal(kMagic, kMagic + 4, bytes.begin())) return false;
  const std::size_t name_length = Get(&bytes[12], 2);
  const std::size_t size = Get(&bytes[14], 4);
  const std::size_t existed = Get(&bytes[18], 4);
  const std::size_t length = kHeader + name_length + 2 * size;
  if (existed > size || size > kLargestEntry || length > bytes.size()) return false;
  if (Checksum(bytes.subspan(kCovered, length - kCovered)) != Get(&bytes[kChecksumAt], 8)) return false;
  entry.name = {reinterpret_cast<const char*>(&bytes[kHeader]), name_length};
  entry.offset = Get(&bytes[22], 8);
  entry.old_bytes = bytes.subspan(kHeader + name_length, existed);
  entry.new_bytes = bytes.subspan(kHeader + name_length + size, size);
  return true;
}

// A write cut short leaves each byte as it was or as it was to become; a byte behind the old
// end of the file may also still be missing.
bool OldOrNew(std::span<const std::uint8_t> now, const Entry& entry) {
  if (now.size() < entry.old_bytes.size()) return false;
  for (std::size_t i = 0; i < now.size(); ++i) {
    const bool was_old = i < entry.old_bytes.size() && now[i] == entry.old_bytes[i];
    if (!was_old && now[i] != entry.new_bytes[i]) return false;
  }
  return true;
}

}  // namespace

Journal::Journal(File file) : file_(std::move(file)) {
  // Room for an entry of the largest records with a long name; a larger one is written.
  constexpr std::size_t kMapped = 16 * 1024;
  file_.MapForWrites(kMapped);
}

Result<std::size_t> Journal::Write(File& target, std::string_view name, std::uint64_t offset,
                                   std::span<const std::uint8_t> record, OldBytes old) {
  const std::size_t size = record.size();
  entry_.resize(kHeader + name.size() + 2 * size);
  std::uint8_t* const at = entry_.data();
  std::copy(kMagic, kMagic + 4, at);
  Put(at + 12, name.size(), 2);
  Put(at + 14, size, 4);
  Put(at + 22, offset, 8);
  std::copy(name.begin(), name.end(), at + kHeader);
  std::uint8_t* const old_bytes = at + kHeader + name.size();
  Result<std::size_t> existed = std::min(old.bytes.size(), size);
  if (old.known)
    std::copy_n(old.bytes.begin(), *existed, old_bytes);
  else
    existed = target.ReadAt(offset, {old_bytes, size});
  if (!existed) return existed.error();
  std::fill(old_bytes + *existed, old_bytes + size, std::uint8_t{0});
  Put(at + 18, *existed, 4);
  std::copy(record.begin(), record.end(), old_bytes + size);
  Put(at + kChecksumAt, Checksum(std::span(entry_).subspan(kCovered)), 8);

  Result<std::size_t> logged = file_.WriteAt(0, entry_);
  if (!logged) return logged.error();
  if (*logged != entry_.size()) return DosError::kDiskWrite;
  return target.WriteAt(offset, record);
}

Result<ReplayReport> ReplayJournal(Dos& dos, File& journal) {
  Result<std::uint64_t> size = journal.Size();
  if (!size) return size.error();
  std::vector<std::uint8_t> bytes(std::min<std::uint64_t>(*size, kLargestEntry * 3));
  Result<std::size_t> read = journal.ReadAt(0, bytes);
  if (!read) return read.error();
  bytes.resize(*read);

  Entry entry;
  if (!ParseEntry(bytes, entry)) return ReplayReport{};
  const std::size_t record_size = entry.new_bytes.size();
  ReplayReport report{Replay::kNothing, std::string(entry.name),
                      record_size ? entry.offset / record_size : 0};

  Result<File> target = dos.Open(entry.name);
  if (!target) {
    report.outcome = Replay::kMissing;
    return report;
  }
  std::vector<std::uint8_t> now(record_size);
  Result<std::size_t> found = target->ReadAt(entry.offset, now);
  if (!found) return found.error();
  now.resize(*found);
  if (std::equal(now.begin(), now.end(), entry.new_bytes.begin(), entry.new_bytes.end())) return report;
  if (!OldOrNew(now, entry)) {
    report.outcome = Replay::kChangedSince;
    return report;
  }
  Result<std::size_t> written = target->WriteAt(entry.offset, entry.new_bytes);
  if (!written) return written.error();
  if (*written != record_size) return DosError::kDiskWrite;
  if (DosError synced = target->Sync(); synced != DosError::kNone) return synced;
  if (DosError closed = target->Close(); closed != DosError::kNone) return closed;
  report.outcome = Replay::kFinished;
  return report;
}

}  // namespace dos
