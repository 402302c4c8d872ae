#include "dos/dir_cache.h"

#include <dirent.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

#include "dos/short_name.h"

namespace dos {
namespace {

// Timestamps of a change that close to the read may be shared by a change made just after it
// (coarse kernel clocks, file systems that keep whole seconds).
constexpr std::int64_t kRacyWindowNs = 2'000'000'000;
// Enough for every directory a run touches; past it the cache starts over.
constexpr std::size_t kMaxDirectories = 1024;

std::int64_t Nanoseconds(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::optional<std::vector<std::string>> ReadNames(const std::string& host_dir, int& err) {
  DIR* dir = ::opendir(host_dir.c_str());
  if (!dir) {
    err = errno;
    return std::nullopt;
  }
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::shared_ptr<const DirListing> MakeListing(std::vector<std::string> names) {
  auto listing = std::make_shared<DirListing>();
  listing->dos_names = ShortNames(names);
  listing->host_names = std::move(names);
  listing->by_upper_host.reserve(listing->host_names.size());
  listing->by_dos_name.reserve(listing->host_names.size());
  for (std::size_t i = 0; i < listing->host_names.size(); ++i) {
    listing->by_upper_host.emplace(UpperName(listing->host_names[i]), i);
    listing->by_dos_name.emplace(listing->dos_names[i], i);
  }
  return listing;
}

}  // namespace

std::optional<std::size_t> DirListing::Find(std::string_view component) const {
  std::string upper = UpperName(component);
  if (auto it = by_upper_host.find(upper); it != by_upper_host.end()) return it->second;
  if (auto it = by_dos_name.find(upper); it != by_dos_name.end()) return it->second;
  return std::nullopt;
}

std::optional<std::string> DirCache::Lookup(const std::string& host_dir,
                                            std::string_view component) {
  bool reread = false;
  const Entry* entry = Current(host_dir, reread);
  if (!entry) return std::nullopt;
  std::optional<std::size_t> index = entry->listing->Find(component);
  if (!index && entry->racy && !reread) {
    int err = 0;
    entry = Load(host_dir, err);
    if (!entry) return std::nullopt;
    index = entry->listing->Find(component);
  }
  if (!index) return std::nullopt;
  return entry->listing->host_names[*index];
}

std::string DirCache::DosName(const std::string& host_dir, const std::string& host_name) {
  bool reread = false;
  const Entry* entry = Current(host_dir, reread);
  for (int attempt = 0; entry && attempt < 2; ++attempt) {
    const std::vector<std::string>& names = entry->listing->host_names;
    auto it = std::lower_bound(names.begin(), names.end(), host_name);
    if (it != names.end() && *it == host_name) {
      return entry->listing->dos_names[static_cast<std::size_t>(it - names.begin())];
    }
    if (reread || !entry->racy) break;
    int err = 0;
    entry = Load(host_dir, err);
    reread = true;
  }
  return ShortNames(std::span<const std::string>(&host_name, 1)).front();
}

Result<std::shared_ptr<const DirListing>> DirCache::Reread(const std::string& host_dir) {
  int err = 0;
  const Entry* entry = Load(host_dir, err);
  if (!entry) return FromErrno(err);
  return entry->listing;
}

void DirCache::Forget(const std::string& host_dir) { entries_.erase(host_dir); }

const DirCache::Entry* DirCache::Current(const std::string& host_dir, bool& reread) {
  auto it = entries_.find(host_dir);
  if (it != entries_.end()) {
    struct stat st;
    if (::stat(host_dir.c_str(), &st) == 0 &&
        it->second.snapshot == Snapshot{st.st_dev, st.st_ino, Nanoseconds(st.st_mtim),
                                        Nanoseconds(st.st_ctim)}) {
      return &it->second;
    }
  }
  reread = true;
  int err = 0;
  return Load(host_dir, err);
}

const DirCache::Entry* DirCache::Load(const std::string& host_dir, int& err) {
  entries_.erase(host_dir);
  // The snapshot is taken before the read, so a change during the read shows up next time.
  struct stat st;
  if (::stat(host_dir.c_str(), &st) != 0) {
    err = errno;
    return nullptr;
  }
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::optional<std::vector<std::string>> names = ReadNames(host_dir, err);
  if (!names) return nullptr;

  if (entries_.size() >= kMaxDirectories) entries_.clear();
  Entry entry;
  entry.snapshot = {st.st_dev, st.st_ino, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
  std::int64_t last_change = std::max(entry.snapshot.modified_ns, entry.snapshot.changed_ns);
  entry.racy = Nanoseconds(now) - last_change < kRacyWindowNs;
  entry.listing = MakeListing(std::move(*names));
  return &entries_.emplace(host_dir, std::move(entry)).first->second;
}

}  // namespace dos
