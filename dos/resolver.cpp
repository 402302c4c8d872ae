/*
 * Turns DOS paths into host paths and keeps the directories they lead through open for reuse.
 * Start makes a plain component list without touching the files; Resolve then looks for the parent
 * among the known directories and, when Known confirms it, needs FindLast alone, while otherwise
 * Walk searches from the root and remembers the parent it reached. OpenDirectory and KnownParent
 * use the same map, so all of them must build keys alike. Removing a known directory frees its
 * KnownDir and closes its descriptor, which is why generation moves with each removal and pointers
 * kept from earlier calls must be checked against it.
 */
#include "dos/resolver.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "common/ascii_case.h"
#include "host/file_tree.h"

namespace dos {
namespace {

// Each known directory holds a descriptor; past this many they start over.
constexpr std::size_t kMaxKnownDirs = 64;
// How long a settled folder's status is trusted between opens of its files: a change made
// behind the layer's back is noticed within this time, or at once by a lookup that fails.
constexpr std::int64_t kRecheckNs = 4'000'000;

// Follows symbolic links, and gives nothing for every kind of failure, so a missing entry and an
// unreadable one look the same to the callers.
std::optional<struct stat> Status(const std::string& host_path) {
  struct stat status;
  if (::stat(host_path.c_str(), &status) != 0) return std::nullopt;
  return status;
}

// The change time is compared too because it moves even when a program sets the modification time
// back.
bool SameTimes(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The drive and the first count components. "/" separates: no host name and no component
// of a DOS path holds one.
std::string Key(const Resolved& resolved, std::size_t count) {
  // Drive 2 with WORK, SRC, A.C and a count of 2 gives "C/WORK/SRC"; a count of 0 gives "C", the
  // key of the drive's root.
  std::string key(1, static_cast<char>('A' + resolved.drive));
  for (std::size_t i = 0; i < count; ++i) {
    key += '/';
    key += resolved.components[i];
  }
  return key;
}

}  // namespace

// count must not exceed the number of components. Those past found go in as written, so the result
// need not exist.
std::string Resolved::HostPrefix(std::size_t count) const {
  std::string path = root;
  for (std::size_t i = 0; i < count; ++i) path = host::JoinHostPath(path, components[i]);
  return path;
}

// Builds on parent, so parent has to be set first; Walk does that before its first stat.
std::string Resolved::Host() const {
  return components.empty() ? root : host::JoinHostPath(parent, components.back());
}

// For C:\A\B\C.TXT with A and B found, found is 2 and 2 + 1 == 3 gives "file not found"; with only
// A found it is "path not found". A blocked path is the latter even when the counts match.
DosError Resolved::Missing() const {
  return !blocked && found + 1 == components.size() ? DosError::kFileNotFound
                                                    : DosError::kPathNotFound;
}

// Works on the text alone: a component is neither looked up nor required to exist, and the only
// failures are an unmapped drive and a NUL in a name.
Result<Resolved> Dos::Impl::Start(const DosPath& path) const {
  Resolved resolved;
  resolved.drive = path.drive ? *path.drive - 'A' : current_drive;
  std::optional<std::string> root = drives.Root(static_cast<char>('A' + resolved.drive));
  if (!root) return DosError::kInvalidDrive;
  resolved.root = *root;

  resolved.components.reserve((path.rooted ? 0 : cwd[resolved.drive].size()) +
                              path.components.size());
  if (!path.rooted) resolved.components = cwd[resolved.drive];
  for (std::string_view component : path.components) {
    // The host calls take C strings, so a NUL would cut the path short and reach a different
    // entry.
    if (std::find(component.begin(), component.end(), '\0') != component.end()) {
      return DosError::kPathNotFound;
    }
    if (component == ".") continue;
    // Applied before any lookup, so NOSUCH\..\A.TXT becomes A.TXT whether or not NOSUCH exists. At
    // the root there is nothing to pop, and the path stays there.
    if (component == "..") {
      if (!resolved.components.empty()) resolved.components.pop_back();
      continue;
    }
    resolved.components.emplace_back(component);
  }
  // A held directory's components stand for it as they were found when it was held.
  for (const HeldDir& held : held_dirs) {
    if (held.drive != resolved.drive || resolved.components.size() < held.written.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < held.written.size() && same; ++i) {
      // Either spelling matches: the host name exactly, or the written name in any letter case.
      same = resolved.components[i] == held.host_components[i] ||
             common::SameLetters(resolved.components[i], held.written[i]);
    }
    if (!same) continue;
    // Both lists of a held directory have the same length, so the copy overwrites exactly the
    // matched prefix and leaves the components behind it alone.
    std::copy(held.host_components.begin(), held.host_components.end(), resolved.components.begin());
    break;
  }
  return resolved;
}

// Start gives the components as written and Resolve the same number of them as found; Start needs
// both to recognise the path later and replace its prefix. Nothing is added to held_dirs unless
// the directory exists and could be opened.
DosError Dos::Impl::Hold(const DosPath& path) {
  Result<Resolved> written = Start(path);
  if (!written) return written.error();
  Result<Resolved> target = Resolve(path);
  if (!target) return target.error();
  if (!target->is_directory()) return DosError::kPathNotFound;
  HeldDir held{target->drive, std::move(written->components), target->components, OpenHostDir(target->Host())};
  if (!held.fd.valid()) return FromErrno(errno);
  // The longest first, so a folder held inside another is found before it.
  auto at = std::find_if(held_dirs.begin(), held_dirs.end(),
                         [&](const HeldDir& other) { return other.written.size() < held.written.size(); });
  held_dirs.insert(at, std::move(held));
  return DosError::kNone;
}

Result<Resolved> Dos::Impl::Resolve(const DosPath& path, bool stat_last) {
  Result<Resolved> started = Start(path);
  if (!started) return started;
  Resolved& resolved = *started;
  const std::size_t count = resolved.components.size();
  // The key names the parent, not the target, so files beside each other share one known
  // directory. The test for 0 keeps the unsigned subtraction from wrapping.
  const std::string key = Key(resolved, count == 0 ? 0 : count - 1);
  struct stat dir_status;
  KnownDir* dir = count == 0 ? nullptr : Known(key, dir_status);
  if (!dir) {
    Walk(resolved, key, stat_last);
    return started;
  }
  std::copy(dir->host_components.begin(), dir->host_components.end(), resolved.components.begin());
  resolved.found = count - 1;
  resolved.parent = dir->host;
  // Borrowed from the KnownDir, which still owns and closes it; it is good only until that entry
  // is removed or replaced.
  resolved.parent_fd = dir->fd.get();
  FindLast(resolved, dir_status, stat_last);
  return started;
}

KnownDir* Dos::Impl::Known(const std::string& key, struct stat& status, bool recent_ok) {
  auto it = known_dirs.find(key);
  if (it == known_dirs.end()) return nullptr;
  return Confirm(it->second, status, recent_ok);
}

// Settles in up to three steps, cheapest first: recent trust without a system call, a status from
// the descriptor, then a stat of the host path. After a null return dir itself has been destroyed.
KnownDir* Dos::Impl::Confirm(KnownDir& dir, struct stat& status, bool recent_ok) {
  const std::int64_t now = recent_ok ? Now() : 0;
  // With a check at 10,000,000 ns, a call at 13,000,000 trusts the old status, while one at
  // 14,000,000 asks again because 4,000,000 is not below the limit. An unsettled directory never
  // qualifies.
  dir.trusted_recent = recent_ok && dir.settled && now - dir.checked_ns < kRecheckNs;
  if (dir.trusted_recent) {
    status = dir.seen;
    return &dir;
  }
  // A removed directory still answers through its open descriptor, so the link count has to tell
  // that it is gone.
  if (::fstat(dir.fd.get(), &status) == 0 && status.st_nlink > 0) {
    dir.checked_ns = now;
    const bool same = SameTimes(status, dir.seen);
    if (dir.settled && same) return &dir;
    // Changed since: the names read of it no longer tell what exists.
    if (!same) dir.ForgetNames();
    std::optional<struct stat> at_path = Status(dir.host);
    // Device and inode together show that the path leads to the very directory held open, not to
    // another one that has since taken its name.
    if (at_path && at_path->st_dev == status.st_dev && at_path->st_ino == status.st_ino) {
      dir.seen = status;
      dir.settled = cache.Settled(status);
      return &dir;
    }
  }
  ++generation;
  known_dirs.erase(dir.key);
  return nullptr;
}

KnownDir* Dos::Impl::Remember(const std::string& key, const Resolved& resolved, std::size_t count,
                              const std::string& host, struct stat& status) {
  host::UniqueFd fd = OpenHostDir(host);
  if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0) return nullptr;
  // Replacing an existing key does not grow the map, so only a new key can trigger the clearing.
  // It closes every known descriptor at once, including any parent_fd taken earlier.
  if (known_dirs.size() >= kMaxKnownDirs && !known_dirs.contains(key)) {
    known_dirs.clear();
    ++generation;
  }
  KnownDir& known = known_dirs[key];
  // Closes the old descriptor and drops the name hashes and open counters of a reused entry. The
  // entry keeps its address, so generation need not move.
  known = KnownDir{};
  known.key = key;
  known.host_components.assign(resolved.components.begin(), resolved.components.begin() + count);
  known.host = host;
  known.fd = std::move(fd);
  known.seen = status;
  known.settled = cache.Settled(status);
  return &known;
}

void Dos::Impl::Walk(Resolved& resolved, const std::string& key, bool stat_last) {
  const std::size_t count = resolved.components.size();
  resolved.parent = resolved.HostPrefix(count == 0 ? 0 : count - 1);
  // The path as written costs one stat.
  if (std::optional<struct stat> status = Status(resolved.Host())) {
    resolved.found = count;
    resolved.status = *status;
    struct stat dir_status;
    // The parent is remembered even though the target was found directly, so the next path into
    // the same folder can skip the walk. If that fails, parent_fd stays -1 and the result still
    // stands.
    KnownDir* dir = count == 0 ? nullptr
                               : Remember(key, resolved, count - 1, resolved.parent, dir_status);
    if (dir) resolved.parent_fd = dir->fd.get();
    return;
  }
  if (count == 0) return;

  // Else one component at a time; each directory's stat both checks that it is one and
  // tells the cache whether its listing still holds.
  std::string dir = resolved.root;
  std::optional<struct stat> dir_status = Status(dir);
  while (dir_status) {
    if (resolved.found + 1 == count) {
      resolved.parent = dir;
      struct stat known_status;
      // The descriptor's own status replaces the one taken by path, so that the status and
      // parent_fd given to FindLast describe the same directory.
      if (KnownDir* known = Remember(key, resolved, count - 1, dir, known_status)) {
        resolved.parent_fd = known->fd.get();
        dir_status = known_status;
      }
      FindLast(resolved, *dir_status, stat_last);
      return;
    }
    // A reference: the host's spelling replaces the written one in place once the entry's stat has
    // succeeded.
    std::string& component = resolved.components[resolved.found];
    std::optional<std::string> host_name = cache.Lookup(dir, -1, *dir_status, component);
    if (!host_name) break;
    std::string candidate = host::JoinHostPath(dir, *host_name);
    std::optional<struct stat> status = Status(candidate);
    if (!status) break;
    component = std::move(*host_name);
    ++resolved.found;
    // For C:\A.TXT\B, A.TXT brings found to 1, and 1 + 1 == 2 would read as only the last
    // component missing; blocked makes Missing answer "path not found" instead.
    if (!S_ISDIR(status->st_mode)) {
      resolved.blocked = true;
      break;
    }
    dir = std::move(candidate);
    dir_status = status;
  }
  // Reached when the walk stopped early: host names as far as found goes, the written names after
  // them.
  resolved.parent = resolved.HostPrefix(count - 1);
}

// Leaves found and the written name untouched on failure, which Missing then reports as "file not
// found".
void Dos::Impl::FindLast(Resolved& resolved, const struct stat& dir_status, bool stat_last) {
  std::string& last = resolved.components.back();
  std::optional<std::string> host_name =
      cache.Lookup(resolved.parent, resolved.parent_fd, dir_status, last);
  if (!host_name) return;
  // status stays zeroed here, so is_directory() is false even for a directory until the caller has
  // asked the opened descriptor.
  if (!stat_last && resolved.parent_fd >= 0) {
    last = std::move(*host_name);
    ++resolved.found;
    resolved.status_known = false;
    return;
  }
  struct stat status;
  const int got = resolved.parent_fd >= 0
                      ? ::fstatat(resolved.parent_fd, host_name->c_str(), &status, 0)
                      : ::stat(host::JoinHostPath(resolved.parent, *host_name).c_str(), &status);
  // The listing can name an entry that no longer answers, such as a link whose target is gone; it
  // counts as not found.
  if (got != 0) return;
  last = std::move(*host_name);
  ++resolved.found;
  resolved.status = status;
}

Result<KnownDir*> Dos::Impl::OpenDirectory(const DosPath& path, struct stat& status) {
  std::string key;
  if (!path.rooted && path.components.empty()) {
    // The current directory, searched for every record: its key is kept.
    const int drive = path.drive ? *path.drive - 'A' : current_drive;
    if (!drives.Root(static_cast<char>('A' + drive))) return DosError::kInvalidDrive;
    if (KnownDir* dir = Known(CwdKey(drive), status)) return dir;
    key = CwdKey(drive);
  } else {
    Result<Resolved> started = Start(path);
    if (!started) return started.error();
    key = Key(*started, started->components.size());
    if (KnownDir* dir = Known(key, status)) return dir;
  }

  // Resolve may itself remember the parent and clear the map on the way, so key is a string of its
  // own and the target is remembered only afterwards.
  Result<Resolved> target = Resolve(path);
  if (!target) return target.error();
  if (!target->is_directory()) return DosError::kPathNotFound;
  KnownDir* dir = Remember(key, *target, target->components.size(), target->Host(), status);
  if (!dir) return FromErrno(errno);
  return dir;
}

const std::string& Dos::Impl::CwdKey(int drive) {
  std::string& key = cwd_keys[drive];
  // A real key holds at least the drive letter, so an empty string can stand for "not built yet".
  if (key.empty()) {
    Resolved here;
    here.drive = drive;
    here.components = cwd[drive];
    key = Key(here, here.components.size());
  }
  return key;
}

KnownDir* Dos::Impl::KnownParent(const DosPath& path, struct stat& status, bool recent_ok) {
  // The key as Key would make it of the components Start would give: the current
  // directory's before a relative path's, a held directory's as it was found.
  if (path.components.empty()) return nullptr;
  const int drive = path.drive ? *path.drive - 'A' : current_drive;
  if (!drives.Root(static_cast<char>('A' + drive))) return nullptr;
  // These need Start's handling, so the caller is sent the long way by a null return.
  for (std::string_view component : path.components)
    if (component == "." || component == ".." || component.find('\0') != std::string_view::npos) return nullptr;
  const std::vector<std::string>& base = path.rooted ? no_components : cwd[drive];
  const std::size_t total = base.size() + path.components.size();
  auto component = [&](std::size_t i) -> std::string_view {
    return i < base.size() ? std::string_view(base[i]) : path.components[i - base.size()];
  };
  const HeldDir* held = nullptr;
  for (const HeldDir& candidate : held_dirs) {
    if (candidate.drive != drive || total < candidate.written.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < candidate.written.size() && same; ++i)
      same = component(i) == candidate.host_components[i] || common::SameLetters(component(i), candidate.written[i]);
    if (!same) continue;
    held = &candidate;
    break;
  }
  std::string& key = key_buffer;
  key.assign(1, static_cast<char>('A' + drive));
  // With WORK as the current directory of C:, the path SUB\X.TXT has a total of 3 and gives
  // "C/WORK/SUB"; the last component is left out. It must equal the key Resolve builds, or the
  // directory would not be found.
  for (std::size_t i = 0; i + 1 < total; ++i) {
    key += '/';
    key += held && i < held->host_components.size() ? std::string_view(held->host_components[i]) : component(i);
  }
  return Known(key, status, recent_ok);
}

void Dos::Impl::Changed(const std::string& host_dir) {
  cache.Forget(host_dir);
  const std::string below = host::JoinHostPath(host_dir, "");
  if (std::erase_if(known_dirs, [&](const auto& entry) { return entry.second.host.starts_with(below); }) > 0)
    ++generation;
  // Keys keep the written spelling, so several entries can stand for one host directory, and the
  // loop goes through them all. They stay open, but a zero check time ends their recent trust.
  for (auto& [key, dir] : known_dirs) {
    if (dir.host != host_dir) continue;
    dir.checked_ns = 0;
    dir.ForgetNames();
  }
}

// host_components must be host names below the drive's root. generation moves because the same
// relative path now means another folder.
void Dos::Impl::SetCwd(int drive, std::vector<std::string> host_components) {
  ++generation;
  cwd[drive] = std::move(host_components);
  cwd_keys[drive].clear();
}

Resolved Dos::Impl::Here() const {
  Resolved here;
  here.drive = current_drive;
  // The current drive must be mapped, since the root is used without a test. The host is not
  // asked: the components count as found, and status is not filled in.
  here.root = *drives.Root(static_cast<char>('A' + current_drive));
  here.components = cwd[current_drive];
  here.found = here.components.size();
  here.parent = here.HostPrefix(here.components.empty() ? 0 : here.components.size() - 1);
  return here;
}

}  // namespace dos
