#include "dos/dir_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/ascii_case.h"
#include "host/directory.h"
#include "host/file_tree.h"
#include "dos/short_name.h"

namespace dos {
namespace {

// Timestamps of a change that close to the read may be shared by a change made just after it.
// A file system that keeps whole seconds (or two, as FAT does) needs the long window; one that
// keeps fractions takes them from the kernel's clock tick (a few milliseconds), so a change a
// tenth of a second old is settled there.
constexpr std::int64_t kRacyWindowNs = 2'000'000'000;
constexpr std::int64_t kFineRacyWindowNs = 100'000'000;

std::int64_t RacyWindow(std::int64_t modified_ns, std::int64_t changed_ns) {
  constexpr std::int64_t kSecond = 1'000'000'000;
  return modified_ns % kSecond != 0 || changed_ns % kSecond != 0 ? kFineRacyWindowNs
                                                                  : kRacyWindowNs;
}
// Enough for every directory a run touches; past it the cache starts over.
constexpr std::size_t kMaxDirectories = 1024;

std::int64_t Nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The first eight bytes of a name as a number that orders as the bytes do.
std::uint64_t Prefix(const std::string& name) {
  std::uint64_t prefix = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    prefix = (prefix << 8) | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
  }
  return prefix;
}

// Byte order, as std::sort would give it; most names of a big directory differ in their
// first eight bytes, which compare as one number.
void SortNames(std::vector<std::string>& names) {
  struct Key {
    std::uint64_t prefix;
    std::uint32_t index;
  };
  std::vector<Key> keys(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    keys[i] = {Prefix(names[i]), static_cast<std::uint32_t>(i)};
  }
  std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return names[a.index] < names[b.index];
  });
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  for (const Key& key : keys) sorted.push_back(std::move(names[key.index]));
  names = std::move(sorted);
}

std::optional<std::vector<std::string>> ReadNames(int fd, int& err) {
  std::optional<std::vector<std::string>> names = host::ReadNames(fd, err);
  if (names) SortNames(*names);
  return names;
}

std::shared_ptr<const DirListing> MakeListing(std::vector<std::string> names) {
  auto listing = std::make_shared<DirListing>();
  listing->host_names = std::move(names);
  const std::vector<std::string>& host_names = listing->host_names;
  listing->by_capitals = UpperIndex(host_names);
  listing->dos_names = ShortNames(host_names, listing->by_capitals);
  for (std::size_t i = 0; i < host_names.size(); ++i) {
    const std::string& dos_name = listing->dos_names[i];
    if (!common::SameLetters(dos_name, host_names[i])) listing->by_alias.emplace(dos_name, i);
  }
  return listing;
}

std::optional<std::size_t> FindExact(const DirListing& listing, std::string_view name) {
  auto it = std::lower_bound(listing.host_names.begin(), listing.host_names.end(), name);
  if (it == listing.host_names.end() || *it != name) return std::nullopt;
  return static_cast<std::size_t>(it - listing.host_names.begin());
}

bool Exists(const std::string& host_dir, int dir_fd, std::string_view name) {
  struct stat status;
  if (dir_fd >= 0) return ::fstatat(dir_fd, std::string(name).c_str(), &status, 0) == 0;
  return ::stat(host::JoinHostPath(host_dir, name).c_str(), &status) == 0;
}

}  // namespace

bool DirCache::Settled(const struct stat& status) const {
  const std::int64_t modified = Nanoseconds(status.st_mtim);
  const std::int64_t changed = Nanoseconds(status.st_ctim);
  return clock_->NowNs() - std::max(modified, changed) >= RacyWindow(modified, changed);
}

host::UniqueFd OpenHostDir(const std::string& host_dir) {
  return host::UniqueFd(::open(host_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

int CaseCandidates(std::string_view component, std::array<std::string, 3>& names) {
  // Made in the strings given, whose room a caller may keep from name to name.
  names[0].assign(component);
  int count = 1;
  // The name in small letters, then in capitals, each where it differs from those before.
  const auto add_folded = [&](bool capitals) {
    std::string& name = names[count];
    name.assign(component);
    for (char& c : name) c = capitals ? common::AsciiUpper(c) : common::AsciiLower(c);
    if (std::find(names.begin(), names.begin() + count, name) == names.begin() + count) ++count;
  };
  add_folded(false);
  add_folded(true);
  return count;
}

bool WorthTryingCandidates(const struct stat& dir_status) {
  // About 3,000 names on ext4 (tmpfs counts 20 bytes a name): read in a millisecond or two.
  constexpr off_t kSmallDirectoryBytes = 128 * 1024;
  return dir_status.st_size > kSmallDirectoryBytes;
}

std::optional<std::size_t> DirListing::Find(std::string_view component) const {
  if (std::optional<UpperIndex::Holder> holder = by_capitals.Find(host_names, component)) {
    // Among case variants, the likely names win as a lookup that tries them first finds them.
    if (holder->shared && host_names[holder->index] != component) {
      std::array<std::string, 3> names;
      const int count = CaseCandidates(component, names);
      for (int i = 0; i < count; ++i) {
        if (std::optional<std::size_t> found = FindExact(*this, names[i])) return found;
      }
    }
    return holder->index;
  }
  // No host name has these capitals, so none is the component itself: an alias perhaps.
  if (by_alias.empty()) return std::nullopt;
  if (auto it = by_alias.find(common::AsciiUpper(component)); it != by_alias.end()) return it->second;
  return std::nullopt;
}

std::optional<std::string> DirCache::Lookup(const std::string& host_dir, int dir_fd,
                                            const struct stat& dir_status,
                                            std::string_view component) {
  if (!Fresh(host_dir, dir_status)) {
    std::array<std::string, 3> names;
    const int count = CaseCandidates(component, names);
    for (int i = 0; i < count; ++i) {
      if (Exists(host_dir, dir_fd, names[i])) return std::move(names[i]);
    }
  }
  return LookupInListing(host_dir, dir_fd, dir_status, component);
}

std::optional<std::string> DirCache::LookupInListing(const std::string& host_dir, int dir_fd,
                                                     const struct stat& dir_status,
                                                     std::string_view component) {
  bool reread = false;
  const Entry* entry = Current(host_dir, dir_fd, dir_status, reread);
  if (!entry) return std::nullopt;
  // A racy listing may lack a name made since; the host knows.
  if (entry->racy && Exists(host_dir, dir_fd, component)) return std::string(component);
  std::optional<std::size_t> index = entry->listing->Find(component);
  if (!index && entry->racy && !reread) {
    int err = 0;
    entry = Load(host_dir, dir_fd, nullptr, err);
    if (!entry) return std::nullopt;
    index = entry->listing->Find(component);
  }
  if (!index) return std::nullopt;
  return entry->listing->host_names[*index];
}

std::string DirCache::DosName(const std::string& host_dir, const std::string& host_name) {
  struct stat dir_status;
  bool reread = false;
  const Entry* entry = ::stat(host_dir.c_str(), &dir_status) == 0
                           ? Current(host_dir, -1, dir_status, reread)
                           : nullptr;
  for (int attempt = 0; entry && attempt < 2; ++attempt) {
    if (std::optional<std::size_t> index = FindExact(*entry->listing, host_name)) {
      return entry->listing->dos_names[*index];
    }
    if (reread || !entry->racy) break;
    int err = 0;
    entry = Load(host_dir, -1, nullptr, err);
    reread = true;
  }
  return ShortNames(std::span<const std::string>(&host_name, 1)).front();
}

Result<std::shared_ptr<const DirListing>> DirCache::Listing(const std::string& host_dir,
                                                            int dir_fd,
                                                            const struct stat& dir_status) {
  if (auto it = entries_.find(host_dir); it != entries_.end()) {
    const Entry& entry = it->second;
    if (!entry.racy && entry.snapshot == SnapshotOf(dir_status)) return entry.listing;
  }
  int err = 0;
  const Entry* entry = Load(host_dir, dir_fd, &dir_status, err);
  if (!entry) return FromErrno(err);
  return entry->listing;
}

void DirCache::Forget(const std::string& host_dir) { entries_.erase(host_dir); }

DirCache::Snapshot DirCache::SnapshotOf(const struct stat& status) {
  return {status.st_dev, status.st_ino, Nanoseconds(status.st_mtim), Nanoseconds(status.st_ctim)};
}

const DirCache::Entry* DirCache::Current(const std::string& host_dir, int dir_fd,
                                         const struct stat& dir_status, bool& reread) {
  if (const Entry* entry = Fresh(host_dir, dir_status)) return entry;
  reread = true;
  int err = 0;
  return Load(host_dir, dir_fd, nullptr, err);
}

bool DirCache::Holds(const std::string& host_dir, const struct stat& dir_status) const {
  return Fresh(host_dir, dir_status) != nullptr;
}

const DirCache::Entry* DirCache::Fresh(const std::string& host_dir,
                                       const struct stat& dir_status) const {
  auto it = entries_.find(host_dir);
  if (it == entries_.end()) return nullptr;
  const Entry& entry = it->second;
  const bool same = entry.snapshot == SnapshotOf(dir_status);
  if (same && (!entry.racy || clock_->NowNs() - entry.last_change_ns < entry.racy_window_ns)) return &entry;
  return nullptr;
}

const DirCache::Entry* DirCache::Load(const std::string& host_dir, int dir_fd,
                                      const struct stat* dir_status, int& err) {
  host::UniqueFd own;
  if (dir_fd < 0) {
    own = OpenHostDir(host_dir);
    dir_fd = own.get();
  }
  // The snapshot is taken before the read, so a change during the read shows up next time.
  struct stat st;
  if (dir_status) {
    st = *dir_status;
  } else if (dir_fd < 0 || ::fstat(dir_fd, &st) != 0) {
    err = errno;
    entries_.erase(host_dir);
    return nullptr;
  }
  std::int64_t now = clock_->NowNs();
  // A descriptor kept open was read before: from the start again.
  std::optional<std::vector<std::string>> names;
  if (own.get() >= 0 || ::lseek(dir_fd, 0, SEEK_SET) == 0) {
    names = ReadNames(dir_fd, err);
  } else {
    err = errno;
  }
  if (!names) {
    entries_.erase(host_dir);
    return nullptr;
  }

  auto it = entries_.find(host_dir);
  if (it == entries_.end()) {
    if (entries_.size() >= kMaxDirectories) entries_.clear();
    it = entries_.emplace(host_dir, Entry{}).first;
  }
  Entry& entry = it->second;
  entry.snapshot = SnapshotOf(st);
  entry.last_change_ns = std::max(entry.snapshot.modified_ns, entry.snapshot.changed_ns);
  entry.racy_window_ns = RacyWindow(entry.snapshot.modified_ns, entry.snapshot.changed_ns);
  entry.racy = now - entry.last_change_ns < entry.racy_window_ns;
  // A directory searched again and again (the scratch folder) mostly holds what it held.
  if (!entry.listing || entry.listing->host_names != *names) {
    entry.listing = MakeListing(std::move(*names));
  }
  return &entry;
}

}  // namespace dos
