#include "dos/journal.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "dos/dos.h"

namespace dos {
namespace {

// An entry, numbers least significant byte first:
//   0  "TLJ2"   4  checksum of bytes 12 to the end (8)   12 sequence number (8)
//   20 writes in the entry (2)   22 the entry's length (4)
//   26 the writes, each: name length (2), record size (4), bytes that existed before (4),
//      offset (8), then the name, the old bytes (as many as the record size), the new bytes
constexpr std::uint8_t kMagic[4] = {'T', 'L', 'J', '2'};
constexpr std::size_t kChecksumAt = 4;
constexpr std::size_t kCovered = 12;
constexpr std::size_t kHeader = 26;
constexpr std::size_t kWriteHeader = 18;
// Anything larger is no entry this program wrote.
constexpr std::size_t kLargestRecord = 1 << 20;
constexpr std::size_t kLargestName = 4096;
constexpr std::size_t kLargestEntry = 4 << 20;
// A journal larger than this was not written by a run: refused, not read.
constexpr std::uint64_t kLargestJournal = 256ull << 20;

// A group is synced after this many units or this much time, whichever comes first; the
// journal starts afresh once this many bytes are in it.
constexpr std::size_t kGroupUnits = 512;
constexpr std::int64_t kGroupNs = 250'000'000;
constexpr std::uint64_t kJournalBytes = 1 << 20;
constexpr std::uint64_t kMappedSpare = 64 << 10;

void Put(std::uint8_t* at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint64_t Get(const std::uint8_t* at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= std::uint64_t{at[i]} << (8 * i);
  return value;
}

// Tells a whole entry from one that a kill or a power cut left short (not a defence against
// anyone forging one; the replay checks where each write goes): eight bytes at a time, mixed
// by multiplication.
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

// The whole entry at the start of bytes, if there is one.
std::optional<Entry> ParseEntry(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kHeader || !std::equal(kMagic, kMagic + 4, bytes.begin())) return std::nullopt;
  Entry entry;
  entry.sequence = Get(&bytes[12], 8);
  const std::size_t count = Get(&bytes[20], 2);
  entry.length = Get(&bytes[22], 4);
  if (entry.length > bytes.size() || entry.length > kLargestEntry || entry.length < kHeader) return std::nullopt;
  bytes = bytes.first(entry.length);
  if (Checksum(bytes.subspan(kCovered)) != Get(&bytes[kChecksumAt], 8)) return std::nullopt;
  std::size_t at = kHeader;
  for (std::size_t i = 0; i < count; ++i) {
    if (bytes.size() - at < kWriteHeader) return std::nullopt;
    const std::size_t name_length = Get(&bytes[at], 2);
    const std::size_t size = Get(&bytes[at + 2], 4);
    const std::size_t existed = Get(&bytes[at + 6], 4);
    EntryWrite write;
    write.offset = Get(&bytes[at + 10], 8);
    at += kWriteHeader;
    if (existed > size || size > kLargestRecord || name_length > kLargestName ||
        bytes.size() - at < name_length + 2 * size)
      return std::nullopt;
    write.name = {reinterpret_cast<const char*>(&bytes[at]), name_length};
    write.old_bytes = bytes.subspan(at + name_length, existed);
    write.new_bytes = bytes.subspan(at + name_length + size, size);
    at += name_length + 2 * size;
    entry.writes.push_back(write);
  }
  if (at != bytes.size()) return std::nullopt;
  return entry;
}

}  // namespace

Journal::Journal(File file, const host::Clock* clock) : file_(std::move(file)), clock_(clock) {
  // Room for every entry between two fresh starts; a larger entry is written.
  file_.MapForWrites(kJournalBytes + kMappedSpare);
}

Result<int> Journal::Adopt(const File& file, std::string name, std::size_t record_size) {
  Result<File> own = file.Duplicate();
  if (!own) return own.error();
  targets_.push_back(Target{std::move(*own), std::move(name), record_size, false, {}});
  return static_cast<int>(targets_.size() - 1);
}

void Journal::BeginUnit() {
  if (in_unit_) static_cast<void>(EndUnit());
  in_unit_ = true;
  unit_first_ = held_.size();
}

Result<std::size_t> Journal::Write(int target, std::uint64_t offset, std::span<const std::uint8_t> record,
                                   OldBytes old) {
  const bool own_unit = !in_unit_;
  if (own_unit) BeginUnit();
  Held held{target, offset, {}, {record.begin(), record.end()}};
  if (old.known) {
    held.old_bytes.assign(old.bytes.begin(), old.bytes.begin() + std::min(old.bytes.size(), record.size()));
  } else {
    held.old_bytes.resize(record.size());
    Result<std::size_t> existed = targets_[target].file.ReadAt(offset, held.old_bytes);
    if (!existed) return existed.error();
    held.old_bytes.resize(Overlay(target, offset, held.old_bytes, *existed));
  }
  targets_[target].pending[offset] = held.bytes;
  held_.push_back(std::move(held));
  if (own_unit)
    if (DosError ended = EndUnit(); ended != DosError::kNone) return ended;
  return record.size();
}

DosError Journal::EndUnit() {
  if (!in_unit_) return DosError::kNone;
  in_unit_ = false;
  if (held_.size() == unit_first_) return DosError::kNone;
  std::size_t length = kHeader;
  for (std::size_t i = unit_first_; i < held_.size(); ++i)
    length += kWriteHeader + targets_[held_[i].target].name.size() + 2 * held_[i].bytes.size();
  entry_.assign(length, 0);
  std::uint8_t* const at = entry_.data();
  std::copy(kMagic, kMagic + 4, at);
  Put(at + 12, sequence_, 8);
  Put(at + 20, held_.size() - unit_first_, 2);
  Put(at + 22, length, 4);
  std::uint8_t* write_at = at + kHeader;
  for (std::size_t i = unit_first_; i < held_.size(); ++i) {
    const Held& held = held_[i];
    const std::string& name = targets_[held.target].name;
    const std::size_t size = held.bytes.size();
    Put(write_at, name.size(), 2);
    Put(write_at + 2, size, 4);
    Put(write_at + 6, held.old_bytes.size(), 4);
    Put(write_at + 10, held.offset, 8);
    write_at = std::copy(name.begin(), name.end(), write_at + kWriteHeader);
    std::copy(held.old_bytes.begin(), held.old_bytes.end(), write_at);
    write_at = std::copy(held.bytes.begin(), held.bytes.end(), write_at + size);
  }
  Put(at + kChecksumAt, Checksum(std::span(entry_).subspan(kCovered)), 8);

  // A full journal starts again once the records of its entries are on the disk.
  if (end_ + length > kJournalBytes) {
    if (DosError done = Checkpoint(); done != DosError::kNone) {
      held_.resize(unit_first_);
      return done;
    }
  }
  const std::uint64_t entry_at = end_;
  if (DosError appended = Append(entry_); appended != DosError::kNone) {
    held_.resize(unit_first_);
    failed_name_ = "the journal";
    return appended;
  }
  units_.push_back({unit_first_, held_.size(), entry_at});
  ++sequence_;
  const std::int64_t now = clock_ ? clock_->NowNs() : 0;
  if (units_.size() == 1) group_started_ns_ = now;
  if (units_.size() >= kGroupUnits || (clock_ && now - group_started_ns_ >= kGroupNs)) return Flush();
  return DosError::kNone;
}

DosError Journal::Append(std::span<const std::uint8_t> entry) {
  Result<std::size_t> logged = file_.WriteAt(end_, entry);
  if (!logged) return logged.error();
  if (*logged != entry.size()) return DosError::kDiskWrite;
  end_ += entry.size();
  return DosError::kNone;
}

std::size_t Journal::Overlay(int target, std::uint64_t offset, std::span<std::uint8_t> out,
                             std::size_t count) const {
  const auto& pending = targets_[target].pending;
  if (pending.empty()) return count;
  // Held writes are whole records of one size, or texts that do not overlap one another.
  auto it = pending.upper_bound(offset);
  if (it != pending.begin()) --it;
  for (; it != pending.end() && it->first < offset + out.size(); ++it) {
    const std::uint64_t start = std::max(it->first, offset);
    const std::uint64_t end = std::min<std::uint64_t>(it->first + it->second.size(), offset + out.size());
    if (start >= end) continue;
    std::copy(it->second.begin() + (start - it->first), it->second.begin() + (end - it->first),
              out.begin() + (start - offset));
    if (start - offset <= count) count = std::max<std::size_t>(count, end - offset);
  }
  return count;
}

std::uint64_t Journal::PendingEnd(int target) const {
  const auto& pending = targets_[target].pending;
  if (pending.empty()) return 0;
  return pending.rbegin()->first + pending.rbegin()->second.size();
}

DosError Journal::Fail(DosError error, int target) {
  failed_name_ = targets_[target].name;
  return error;
}

DosError Journal::Apply(const Unit& unit) {
  const std::size_t end = unit.end;
  // The size of each file this unit grows, to cut it back should a write fail.
  std::vector<std::pair<int, std::uint64_t>> sizes;
  for (std::size_t i = unit.first; i < end; ++i) {
    const Held& held = held_[i];
    if (held.old_bytes.size() < held.bytes.size() &&
        std::none_of(sizes.begin(), sizes.end(), [&](const auto& s) { return s.first == held.target; })) {
      Result<std::uint64_t> size = targets_[held.target].file.Size();
      if (!size) return Fail(size.error(), held.target);
      sizes.emplace_back(held.target, *size);
    }
  }
  for (std::size_t i = unit.first; i < end; ++i) {
    Held& held = held_[i];
    Target& target = targets_[held.target];
    target.written = true;
    Result<std::size_t> written = target.file.WriteAt(held.offset, held.bytes);
    if (written && *written == held.bytes.size()) continue;
    const DosError error = written ? DosError::kDiskWrite : written.error();
    // Undone, last first: every record of the unit as it was.
    for (std::size_t j = i + 1; j-- > unit.first;) {
      const Held& done = held_[j];
      static_cast<void>(targets_[done.target].file.WriteAt(done.offset, done.old_bytes));
    }
    for (const auto& [grown, size] : sizes) static_cast<void>(targets_[grown].file.Resize(size));
    return Fail(error, held.target);
  }
  return DosError::kNone;
}

DosError Journal::Flush() {
  if (in_unit_) {
    if (DosError ended = EndUnit(); ended != DosError::kNone) return ended;
  }
  if (units_.empty()) return DosError::kNone;
  if (DosError synced = file_.Sync(); synced != DosError::kNone) {
    failed_name_ = "the journal";
    return synced;
  }
  DosError failure = DosError::kNone;
  for (std::size_t u = 0; u < units_.size(); ++u) {
    failure = Apply(units_[u]);
    if (failure == DosError::kNone) continue;
    // The failed unit and those after it were never written: the journal forgets them, so
    // the next start does not finish what an error stopped.
    end_ = units_[u].at;
    std::vector<std::uint8_t> zeros(kHeader, 0);
    static_cast<void>(file_.WriteAt(end_, zeros));
    static_cast<void>(file_.Sync());
    break;
  }
  // What a unit still open holds stays held.
  const std::size_t applied = units_.back().end;
  units_.clear();
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(applied));
  unit_first_ -= std::min(unit_first_, applied);
  for (Target& target : targets_) target.pending.clear();
  for (const Held& held : held_) targets_[held.target].pending[held.offset] = held.bytes;
  return failure;
}

DosError Journal::Checkpoint() {
  if (DosError flushed = Flush(); flushed != DosError::kNone) return flushed;
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    if (!targets_[i].written) continue;
    if (DosError synced = targets_[i].file.Sync(); synced != DosError::kNone)
      return Fail(synced, static_cast<int>(i));
    targets_[i].written = false;
  }
  // Every record an entry holds is on the disk: the next entries may go over them. The
  // sequence numbers go on, so an older entry left behind the newer ones is never read
  // as one of them.
  end_ = 0;
  return DosError::kNone;
}

DosError Journal::Close() {
  targets_.clear();
  return file_.Close();
}

namespace {

// One record's place, and the bytes it held and was to hold, oldest first.
struct Chain {
  int target;
  std::uint64_t offset;
  std::vector<std::span<const std::uint8_t>> values;  // the first: those that existed
  std::vector<std::size_t> units;
};

// A write cut short leaves each byte as one of the values gave it; a byte behind the old end
// of the file may also still be missing.
bool OldOrNew(std::span<const std::uint8_t> now, const Chain& chain) {
  if (now.size() < chain.values.front().size()) return false;
  for (std::size_t i = 0; i < now.size(); ++i) {
    const bool known = std::any_of(chain.values.begin(), chain.values.end(),
                                   [&](std::span<const std::uint8_t> v) { return i < v.size() && v[i] == now[i]; });
    if (!known) return false;
  }
  return true;
}

}  // namespace

Result<ReplayReport> ReplayJournal(Dos& dos, File& journal, std::span<const JournalTarget> targets) {
  ReplayReport report;
  auto refuse = [&](std::string why) {
    report.refused = true;
    report.why = std::move(why);
    return report;
  };
  Result<std::uint64_t> size = journal.Size();
  if (!size) return size.error();
  if (*size > kLargestJournal) return refuse("it is larger than any journal of a run");
  std::vector<std::uint8_t> bytes(*size);
  Result<std::size_t> read = journal.ReadAt(0, bytes);
  if (!read) return refuse(std::string("it cannot be read (") + std::string(Meaning(read.error())) + ")");
  bytes.resize(*read);

  std::vector<Entry> entries;
  for (std::size_t at = 0; at < bytes.size();) {
    std::optional<Entry> entry = ParseEntry(std::span(bytes).subspan(at));
    if (!entry || (!entries.empty() && entry->sequence != entries.back().sequence + 1)) break;
    at += entry->length;
    entries.push_back(std::move(*entry));
  }
  if (entries.empty()) return report;

  // Each file named, opened once; its size as the entries before leave it.
  struct Open {
    const JournalTarget* target;
    File file;
    std::uint64_t size;
    std::size_t record_size;  // the target's, or its other where the first entry chose it
    bool chosen = false;      // an entry has written the file
  };
  std::vector<Open> opened;
  auto find = [&](std::string_view name) -> Result<int> {
    Result<FileIdentity> identity = dos.Identity(name);
    if (!identity) return identity.error();
    for (std::size_t i = 0; i < opened.size(); ++i)
      if (opened[i].target->identity == *identity) return static_cast<int>(i);
    for (const JournalTarget& target : targets) {
      if (target.identity != *identity) continue;
      Result<File> file = dos.Open(target.name);
      if (!file) return file.error();
      Result<FileIdentity> got = file->Identity();
      Result<std::uint64_t> length = file->Size();
      if (!got || !length || *got != target.identity) return DosError::kAccessDenied;
      opened.push_back({&target, std::move(*file), *length, target.record_size, false});
      return static_cast<int>(opened.size() - 1);
    }
    return DosError::kAccessDenied;
  };

  std::vector<Chain> chains;
  for (std::size_t u = 0; u < entries.size(); ++u) {
    for (const EntryWrite& write : entries[u].writes) {
      const std::string named(write.name);
      Result<int> index = find(named);
      if (!index) return refuse("an entry names " + named + ", which is not a file of this run");
      Open& file = opened[*index];
      const std::size_t length = write.new_bytes.size();
      // The first record decides a file of two possible sizes; later ones must keep to it.
      if (!file.chosen && file.target->other_record_size != 0 && length == file.target->other_record_size)
        file.record_size = length;
      file.chosen = true;
      const std::size_t record_size = file.record_size;
      if (record_size == kAppended) {
        if (write.offset > file.size)
          return refuse("an entry writes " + named + " at byte " + std::to_string(write.offset) +
                        ", behind its end");
      } else if (length != record_size || write.offset % record_size != 0) {
        return refuse("an entry writes " + std::to_string(length) + " bytes at byte " +
                      std::to_string(write.offset) + " of " + named + ", which is no record of " +
                      std::to_string(record_size) + " bytes");
      } else if (write.offset > file.size + record_size) {
        return refuse("an entry writes record " + std::to_string(write.offset / record_size) + " of " +
                      named + ", more than one record behind its end");
      }
      file.size = std::max(file.size, write.offset + length);
      auto chain = std::find_if(chains.begin(), chains.end(), [&](const Chain& c) {
        return c.target == *index && c.offset == write.offset && c.values.back().size() == length;
      });
      if (chain == chains.end()) {
        chains.push_back({*index, write.offset, {write.old_bytes}, {}});
        chain = chains.end() - 1;
      }
      chain->values.push_back(write.new_bytes);
      chain->units.push_back(u);
    }
  }

  // Which units can be finished: none of their records changed by someone since.
  std::vector<bool> unit_ok(entries.size(), true);
  std::vector<std::vector<std::uint8_t>> now(chains.size());
  std::vector<bool> changed(chains.size(), false);
  for (std::size_t c = 0; c < chains.size(); ++c) {
    now[c].resize(chains[c].values.back().size());
    Result<std::size_t> found = opened[chains[c].target].file.ReadAt(chains[c].offset, now[c]);
    if (!found) return found.error();
    now[c].resize(*found);
    if (!OldOrNew(now[c], chains[c])) {
      changed[c] = true;
      for (std::size_t u : chains[c].units) unit_ok[u] = false;
    }
  }
  std::vector<bool> written(opened.size(), false);
  for (std::size_t c = 0; c < chains.size(); ++c) {
    const Chain& chain = chains[c];
    const std::span<const std::uint8_t> last = chain.values.back();
    const bool whole = std::all_of(chain.units.begin(), chain.units.end(), [&](std::size_t u) { return unit_ok[u]; });
    const JournalTarget& target = *opened[chain.target].target;
    const std::size_t record_size = opened[chain.target].record_size;
    const std::uint64_t index = record_size ? chain.offset / record_size : chain.offset;
    if (!whole) {
      report.records.push_back({Replay::kChangedSince, target.name, index, record_size == kAppended});
      continue;
    }
    if (std::equal(now[c].begin(), now[c].end(), last.begin(), last.end())) continue;
    Result<std::size_t> put = opened[chain.target].file.WriteAt(chain.offset, last);
    if (!put) return put.error();
    if (*put != last.size()) return DosError::kDiskWrite;
    written[chain.target] = true;
    report.records.push_back({Replay::kFinished, target.name, index, record_size == kAppended});
  }
  for (std::size_t i = 0; i < opened.size(); ++i) {
    if (!written[i]) continue;
    if (DosError synced = opened[i].file.Sync(); synced != DosError::kNone) return synced;
  }
  return report;
}

}  // namespace dos
