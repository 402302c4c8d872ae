/*
 * Logs record writes so that a unit of them can be finished or undone as a whole. Write holds old
 * and new bytes in bytes_, described by held_; EndUnit turns a unit into one entry at the
 * journal's end; Flush syncs the journal and writes the queued units into their files; Checkpoint
 * syncs those files and starts the journal again at zero. Append differs: its bytes go to the file
 * at once and are logged after. While armed, signal_view mirrors this progress for
 * WriteHeldAtSignal, which finishes pending entries from the mapped journal.
 */
#include "dos/journal.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

namespace dos {
namespace {

// Mapped beyond the limit, for the entry that crosses it.
constexpr std::uint64_t kMappedSpare = 64 << 10;

// What an end signal's handler knows of the armed journal: plain values, each stored whole.
// Entries from applied to end are in the journal and may not be in their files yet.
struct SignalView {
  static constexpr std::size_t kMostTargets = 64;
  static constexpr std::size_t kMostName = 512;
  struct Named {
    int fd;
    std::size_t size;
    char name[kMostName];
  };
  // All zero at the start, so that the view takes no room in the program file.
  std::atomic<bool> armed{false};
  std::atomic<int> journal_fd{0};
  std::atomic<const std::uint8_t*> entries{nullptr};
  std::atomic<std::uint64_t> mapped{0};
  std::atomic<std::uint64_t> applied{0};
  std::atomic<std::uint64_t> end{0};
  // Slots are plain memory: Name fills one and only then raises count, so a handler that loads
  // count first sees finished slots.
  std::array<Named, kMostTargets> targets;
  std::atomic<std::size_t> count{0};
};
SignalView signal_view;

void Name(int fd, const std::string& name) {
  const std::size_t at = signal_view.count.load();
  // No terminator is stored, so a name of exactly 512 bytes fits. A longer name or a 65th target
  // is left out, and the handler then finds no file for its writes.
  if (at >= SignalView::kMostTargets || name.size() > SignalView::kMostName) return;
  SignalView::Named& named = signal_view.targets[at];
  named.fd = fd;
  named.size = name.size();
  std::memcpy(named.name, name.data(), name.size());
  signal_view.count.store(at + 1);
}

void WriteAtSignal(const EntryWrite& write, void*) {
  const std::size_t count = signal_view.count.load();
  for (std::size_t i = 0; i < count; ++i) {
    const SignalView::Named& named = signal_view.targets[i];
    if (named.size != write.name.size() || std::memcmp(named.name, write.name.data(), named.size) != 0) continue;
    [[maybe_unused]] const ssize_t n = ::pwrite(named.fd, write.new_bytes.data(), write.new_bytes.size(),
                                                static_cast<off_t>(write.offset));
    return;
  }
}

}  // namespace

Journal::Journal(File file, std::string name, const host::Clock* clock, JournalLimits limits)
    : file_(std::move(file)), name_(std::move(name)), clock_(clock), limits_(limits) {
  // Room for every entry between two fresh starts; a larger entry is written.
  file_.MapForWrites(limits_.bytes + kMappedSpare);
}

Result<int> Journal::Adopt(const File& file, std::string name, std::optional<std::size_t> record_size) {
  Result<File> own = file.Duplicate();
  if (!own) return own.error();
  targets_.push_back(Target{std::move(*own), std::move(name), record_size, false, 0, 0});
  if (armed_) Name(targets_.back().file.descriptor(), targets_.back().name);
  return static_cast<int>(targets_.size() - 1);
}

void Journal::BeginUnit() {
  if (in_unit_) static_cast<void>(EndUnit());
  in_unit_ = true;
  unit_first_ = held_.size();
}

Result<std::size_t> Journal::Write(int target, std::uint64_t offset, std::span<const std::uint8_t> record,
                                   OldBytes old) {
  return Hold(target, offset, record, old, false);
}

Result<std::uint64_t> Journal::Append(int target, std::span<const std::uint8_t> bytes, std::size_t gap_records) {
  Target& into = targets_[target];
  Result<std::uint64_t> size = into.file.Size();
  if (!size) return Fail(size.error(), target);
  // Held writes may reach past the file: with size 1000, held_end 1280, 128-byte records and no
  // gap, the offset is 1280. From the size alone it would be 896, where a held record may yet be
  // written.
  const std::uint64_t end = std::max(*size, into.held_end);
  const std::uint64_t offset = !into.record_size ? end : (end / *into.record_size + gap_records) * *into.record_size;
  Result<std::size_t> written = into.file.WriteAt(offset, bytes);
  if (!written || *written != bytes.size()) {
    // Cut back where nothing was appended behind it since.
    if (Result<std::uint64_t> now = into.file.Size(); now && *now == offset + (written ? *written : 0))
      static_cast<void>(into.file.Resize(*size));
    return Fail(written ? DosError::kDiskWrite : written.error(), target);
  }
  into.written = true;
  // Known but empty old bytes give old_size 0, and the appended flag makes Apply skip the record,
  // since its bytes are in the file already.
  Result<std::size_t> held = Hold(target, offset, bytes, {true, {}}, true);
  if (!held) return held.error();
  return offset;
}

Result<std::size_t> Journal::Hold(int target, std::uint64_t offset, std::span<const std::uint8_t> record,
                                  OldBytes old, bool appended) {
  const bool own_unit = !in_unit_;
  if (own_unit) BeginUnit();
  // Old and new bytes lie one behind the other: if bytes_ holds 100 bytes, a 128-byte record with
  // all its old bytes gets old_at 100 and new_at 228, and bytes_ ends at 356.
  Held held{target, offset, bytes_.size(), 0, 0, record.size(), appended};
  if (old.known) {
    held.old_size = std::min(old.bytes.size(), record.size());
    bytes_.insert(bytes_.end(), old.bytes.begin(), old.bytes.begin() + static_cast<std::ptrdiff_t>(held.old_size));
  } else {
    bytes_.resize(held.old_at + record.size());
    const std::span<std::uint8_t> old_bytes = std::span(bytes_).subspan(held.old_at, record.size());
    Result<std::size_t> existed = targets_[target].file.ReadAt(offset, old_bytes);
    if (!existed) {
      bytes_.resize(held.old_at);
      return existed.error();
    }
    // Old bytes include earlier held writes, not just the file's, because undoing this record must
    // lead back to the state just before it. An old_size below size marks a write reaching past
    // the end.
    held.old_size = Overlay(target, offset, old_bytes, *existed);
    bytes_.resize(held.old_at + held.old_size);
  }
  held.new_at = bytes_.size();
  bytes_.insert(bytes_.end(), record.begin(), record.end());
  Target& into = targets_[target];
  into.held_from = into.held_end == 0 ? offset : std::min(into.held_from, offset);
  into.held_end = std::max(into.held_end, offset + record.size());
  held_.push_back(held);
  if (own_unit)
    if (DosError ended = EndUnit(); ended != DosError::kNone) return ended;
  return record.size();
}

void Journal::DropHeld(std::size_t first) {
  if (first >= held_.size()) return;
  // bytes_ is filled in the order of held_, so cutting at the first dropped record removes the
  // bytes of all later ones too. The ranges are then rebuilt, because a covering range cannot be
  // narrowed by one record.
  bytes_.resize(held_[first].old_at);
  held_.resize(first);
  MarkHeld();
}

void Journal::MarkHeld() {
  for (Target& target : targets_) target.held_from = target.held_end = 0;
  for (const Held& held : held_) {
    Target& target = targets_[held.target];
    target.held_from = target.held_end == 0 ? held.offset : std::min(target.held_from, held.offset);
    target.held_end = std::max(target.held_end, held.offset + held.size);
  }
}

DosError Journal::EndUnit() {
  if (!in_unit_) return DosError::kNone;
  in_unit_ = false;
  if (held_.size() == unit_first_) return DosError::kNone;
  writes_.clear();
  for (std::size_t i = unit_first_; i < held_.size(); ++i) {
    const Held& held = held_[i];
    writes_.push_back({targets_[held.target].name, held.offset, OldOf(held), NewOf(held)});
  }
  const std::size_t length = EntryLength(writes_);
  entry_.resize(length);
  // Built before Checkpoint may run: writes_ points into bytes_, whose contents Flush moves, while
  // entry_ has bytes of its own.
  MakeEntry(sequence_, writes_, entry_);

  // A full journal starts again once the records of its entries are on the disk.
  if (end_ + length > limits_.bytes) {
    // in_unit_ is already false, so the Flush inside does not come back here. It shifts
    // unit_first_ along with held_, so the index used below still fits.
    if (DosError done = Checkpoint(); done != DosError::kNone) {
      DropHeld(unit_first_);
      return done;
    }
  }
  const std::uint64_t entry_at = end_;
  if (DosError appended = AppendEntry(entry_); appended != DosError::kNone) {
    DropHeld(unit_first_);
    failed_name_ = name_;
    return appended;
  }
  units_.push_back({unit_first_, held_.size(), entry_at});
  ++sequence_;
  const std::int64_t now = clock_ ? clock_->NowNs() : 0;
  if (units_.size() == 1) group_started_ns_ = now;
  // The group's age is checked only when a unit ends. Without a clock the count alone decides;
  // with limits_.units at 1, every unit is flushed at once.
  if (units_.size() >= limits_.units || (clock_ && now - group_started_ns_ >= limits_.ns)) return Flush();
  return DosError::kNone;
}

DosError Journal::AppendEntry(std::span<const std::uint8_t> entry) {
  Result<std::size_t> logged = file_.WriteAt(end_, entry);
  if (!logged) return logged.error();
  if (*logged != entry.size()) return DosError::kDiskWrite;
  // Moved only once the entry is whole, so the handler is not shown a range that ends in a
  // half-written entry.
  end_ += entry.size();
  if (armed_) signal_view.end.store(end_);
  return DosError::kNone;
}

std::size_t Journal::Overlay(int target, std::uint64_t offset, std::span<std::uint8_t> out,
                             std::size_t count) const {
  const Target& held_for = targets_[target];
  if (held_for.held_end == 0 || offset >= held_for.held_end || offset + out.size() <= held_for.held_from) return count;
  // In the order they were held, so the latest bytes of a place are the ones left.
  for (const Held& held : held_) {
    if (held.target != target) continue;
    const std::uint64_t start = std::max(held.offset, offset);
    const std::uint64_t end = std::min<std::uint64_t>(held.offset + held.size, offset + out.size());
    if (start >= end) continue;
    const std::span<const std::uint8_t> bytes = NewOf(held);
    std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(start - held.offset),
              bytes.begin() + static_cast<std::ptrdiff_t>(end - held.offset),
              out.begin() + static_cast<std::ptrdiff_t>(start - offset));
    // The count grows only where held bytes meet those counted. With 40 bytes read at 1024, a held
    // write from 1024 to 1152 makes it 128; one starting at 1100 leaves it at 40, since bytes 40
    // to 75 would be unfilled.
    if (start - offset <= count) count = std::max<std::size_t>(count, end - offset);
  }
  return count;
}

std::uint64_t Journal::PendingEnd(int target) const { return targets_[target].held_end; }

DosError Journal::Fail(DosError error, int target) {
  failed_name_ = targets_[target].name;
  return error;
}

DosError Journal::Apply(const Unit& unit) {
  const std::size_t end = unit.end;
  // The size of each file this unit grows, to cut it back should a write fail.
  grown_.clear();
  // Done before the first write, once per target. For a 300-byte file and a 128-byte write at 256,
  // old_size is 44; after a failure those 44 bytes go back and Resize cuts the file to 300.
  for (std::size_t i = unit.first; i < end; ++i) {
    const Held& held = held_[i];
    if (held.appended || held.old_size >= held.size ||
        std::any_of(grown_.begin(), grown_.end(), [&](const auto& g) { return g.first == held.target; }))
      continue;
    Result<std::uint64_t> size = targets_[held.target].file.Size();
    if (!size) return Fail(size.error(), held.target);
    grown_.emplace_back(held.target, *size);
  }
  for (std::size_t i = unit.first; i < end; ++i) {
    const Held& held = held_[i];
    if (held.appended) continue;
    Target& target = targets_[held.target];
    target.written = true;
    Result<std::size_t> written = target.file.WriteAt(held.offset, NewOf(held));
    if (written && *written == held.size) continue;
    // The undo starts with the failed record itself, which may be partly written. Going backwards
    // matters where two records overlap: the later one's old bytes are the earlier one's new ones.
    const DosError error = written ? DosError::kDiskWrite : written.error();
    // Undone, last first: every record of the unit as it was.
    for (std::size_t j = i + 1; j-- > unit.first;) {
      const Held& done = held_[j];
      if (!done.appended) static_cast<void>(targets_[done.target].file.WriteAt(done.offset, OldOf(done)));
    }
    for (const auto& [grown, size] : grown_) static_cast<void>(targets_[grown].file.Resize(size));
    return Fail(error, held.target);
  }
  return DosError::kNone;
}

DosError Journal::Flush() {
  if (in_unit_) {
    if (DosError ended = EndUnit(); ended != DosError::kNone) return ended;
  }
  if (units_.empty()) return DosError::kNone;
  // The entries must be on the disk before their records change the files, or a power cut halfway
  // would leave nothing to finish them from. When this fails, the units stay queued for the next
  // Flush.
  if (DosError synced = file_.Sync(); synced != DosError::kNone) {
    failed_name_ = name_;
    return synced;
  }
  DosError failure = DosError::kNone;
  // Units go in order and the first failure stops the rest: with entries at 0, 200 and 450 and the
  // second failing, end_ falls back to 200 and the third is not tried.
  for (std::size_t u = 0; u < units_.size(); ++u) {
    failure = Apply(units_[u]);
    if (failure == DosError::kNone) continue;
    // The failed unit and those after it were never written: the journal forgets them, so
    // the next start does not finish what an error stopped.
    end_ = units_[u].at;
    std::vector<std::uint8_t> zeros(kEntryHeader, 0);
    static_cast<void>(file_.WriteAt(end_, zeros));
    static_cast<void>(file_.Sync());
    break;
  }
  // What a unit still open holds stays held, its bytes moved to the front.
  const std::size_t applied = units_.back().end;
  units_.clear();
  const std::size_t kept_at = applied < held_.size() ? held_[applied].old_at : bytes_.size();
  bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(kept_at));
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(applied));
  for (Held& held : held_) {
    held.old_at -= kept_at;
    held.new_at -= kept_at;
  }
  unit_first_ -= std::min(unit_first_, applied);
  MarkHeld();
  if (armed_) {
    // end goes first: after a failure it falls, and with applied stored before it, a signal
    // between the two would be shown the dropped units as still to write. This way it at most
    // repeats entries already written.
    signal_view.end.store(end_);
    signal_view.applied.store(end_);
  }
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
  if (armed_) {
    signal_view.applied.store(0);
    signal_view.end.store(0);
  }
  return DosError::kNone;
}

DosError Journal::Close() {
  if (armed_) {
    // Disarmed before the descriptors are closed, so a later signal does not write to a number
    // since given to another file. Nothing held is written here; Flush does that.
    signal_view.armed.store(false);
    signal_view.count.store(0);
    armed_ = false;
  }
  targets_.clear();
  return file_.Close();
}

void Journal::ArmForSignals() {
  // Disarmed while the fields change and armed last. There is one signal_view, so arming a second
  // journal takes the first one's place. applied starts at 0, which may repeat entries already
  // written.
  signal_view.armed.store(false);
  signal_view.count.store(0);
  for (const Target& target : targets_) Name(target.file.descriptor(), target.name);
  const std::span<const std::uint8_t> mapped = file_.mapped_bytes();
  signal_view.entries.store(mapped.data());
  signal_view.mapped.store(mapped.size());
  signal_view.applied.store(0);
  signal_view.end.store(end_);
  signal_view.journal_fd.store(file_.descriptor());
  signal_view.armed.store(true);
  armed_ = true;
}

void Journal::WriteHeldAtSignal() {
  if (!signal_view.armed.load()) return;
  const int fd = signal_view.journal_fd.load();
  const std::uint8_t* entries = signal_view.entries.load();
  std::uint64_t at = signal_view.applied.load();
  // An entry reaching past the mapped bytes went in by pwrite and cannot be read through entries,
  // so the walk is limited to the mapping.
  const std::uint64_t end = std::min(signal_view.end.load(), signal_view.mapped.load());
  if (!entries || at >= end) return;
  // The entries on the disk first, as for every write of their records.
  if (::fsync(fd) != 0) return;
  while (at < end) {
    std::uint64_t sequence = 0;
    std::size_t length = 0;
    // Oldest first, so where two entries write the same place the newer bytes remain. A faulty
    // entry ends the walk, since its length cannot be relied on to find the next.
    if (WalkEntry({entries + at, end - at}, sequence, length, WriteAtSignal, nullptr) != EntryFault::kNone) return;
    at += length;
  }
}

}  // namespace dos
