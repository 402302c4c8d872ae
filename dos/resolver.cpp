#include "dos/resolver.h"

#include <algorithm>
#include <optional>

namespace dos {
namespace {

// Enough for every directory a run works in; past it the known directories start over.
constexpr std::size_t kMaxKnownDirs = 1024;

std::string Join(const std::string& dir, const std::string& name) {
  std::string path;
  path.reserve(dir.size() + 1 + name.size());
  path = dir;
  if (dir != "/") path += '/';
  path += name;
  return path;
}

std::optional<struct stat> Status(const std::string& host_path) {
  struct stat status;
  if (::stat(host_path.c_str(), &status) != 0) return std::nullopt;
  return status;
}

bool SameDirectory(const struct stat& status, const KnownDir& dir) {
  return S_ISDIR(status.st_mode) && status.st_dev == dir.device && status.st_ino == dir.inode;
}

// The drive and the first count components. "/" separates: no host name and no component
// of a DOS path holds one.
std::string Key(const Resolved& resolved, std::size_t count) {
  std::string key(1, static_cast<char>('A' + resolved.drive));
  for (std::size_t i = 0; i < count; ++i) {
    key += '/';
    key += resolved.components[i];
  }
  return key;
}

}  // namespace

std::string Resolved::HostPrefix(std::size_t count) const {
  std::string path = root;
  for (std::size_t i = 0; i < count; ++i) path = Join(path, components[i]);
  return path;
}

std::string Resolved::Host() const {
  return components.empty() ? root : Join(parent, components.back());
}

DosError Resolved::Missing() const {
  return !blocked && found + 1 == components.size() ? DosError::kFileNotFound
                                                    : DosError::kPathNotFound;
}

Result<Resolved> Dos::Impl::Start(DosPath path) const {
  Resolved resolved;
  resolved.drive = path.drive ? *path.drive - 'A' : current_drive;
  std::optional<std::string> root = drives.Root(static_cast<char>('A' + resolved.drive));
  if (!root) return DosError::kInvalidDrive;
  resolved.root = *root;

  if (!path.rooted) resolved.components = cwd[resolved.drive];
  for (std::string& component : path.components) {
    if (component.find('\0') != std::string::npos) return DosError::kPathNotFound;
    if (component == ".") continue;
    if (component == "..") {
      if (!resolved.components.empty()) resolved.components.pop_back();
      continue;
    }
    resolved.components.push_back(std::move(component));
  }
  return resolved;
}

Result<Resolved> Dos::Impl::Resolve(DosPath path) {
  Result<Resolved> started = Start(std::move(path));
  if (!started) return started;
  Resolved& resolved = *started;
  const std::size_t count = resolved.components.size();
  const std::string key = Key(resolved, count == 0 ? 0 : count - 1);
  if (count == 0 || !ThroughKnownDir(resolved, key)) Walk(resolved, key);
  return started;
}

bool Dos::Impl::ThroughKnownDir(Resolved& resolved, const std::string& key) {
  auto it = known_dirs.find(key);
  if (it == known_dirs.end()) return false;
  KnownDir& dir = it->second;
  const std::size_t count = resolved.components.size();
  auto adopt = [&] {
    std::copy(dir.host_components.begin(), dir.host_components.end(), resolved.components.begin());
    resolved.found = count - 1;
    resolved.parent = dir.host;
  };

  // Where the last name was found as written, it most likely is again: one stat.
  if (dir.exact_names) {
    if (std::optional<struct stat> status = Status(Join(dir.host, resolved.components.back()))) {
      adopt();
      resolved.found = count;
      resolved.status = *status;
      return true;
    }
  }
  // The directory's stat both checks that the path still leads to it and tells the cache
  // whether its listing still holds.
  std::optional<struct stat> dir_status = Status(dir.host);
  if (!dir_status || !SameDirectory(*dir_status, dir)) {
    known_dirs.erase(it);
    return false;
  }
  adopt();
  dir.exact_names = FindLast(resolved, *dir_status);
  return true;
}

void Dos::Impl::Walk(Resolved& resolved, const std::string& key) {
  const std::size_t count = resolved.components.size();
  resolved.parent = resolved.HostPrefix(count == 0 ? 0 : count - 1);
  // The path as written costs one stat.
  if (std::optional<struct stat> status = Status(resolved.Host())) {
    resolved.found = count;
    resolved.status = *status;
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
      KnownDir& known = Remember(key, resolved, dir, *dir_status);
      known.exact_names = FindLast(resolved, *dir_status);
      return;
    }
    std::string& component = resolved.components[resolved.found];
    std::optional<std::string> host_name = cache.Lookup(dir, *dir_status, component);
    if (!host_name) break;
    std::string candidate = Join(dir, *host_name);
    std::optional<struct stat> status = Status(candidate);
    if (!status) break;
    component = std::move(*host_name);
    ++resolved.found;
    if (!S_ISDIR(status->st_mode)) {
      resolved.blocked = true;
      break;
    }
    dir = std::move(candidate);
    dir_status = status;
  }
  resolved.parent = resolved.HostPrefix(count - 1);
}

bool Dos::Impl::FindLast(Resolved& resolved, const struct stat& dir_status) {
  std::string& last = resolved.components.back();
  std::optional<std::string> host_name = cache.Lookup(resolved.parent, dir_status, last);
  if (!host_name) return false;
  std::optional<struct stat> status = Status(Join(resolved.parent, *host_name));
  if (!status) return false;
  const bool exact = *host_name == last;
  last = std::move(*host_name);
  ++resolved.found;
  resolved.status = *status;
  return exact;
}

KnownDir& Dos::Impl::Remember(const std::string& key, const Resolved& resolved,
                              const std::string& host, const struct stat& status) {
  if (known_dirs.size() >= kMaxKnownDirs && !known_dirs.contains(key)) known_dirs.clear();
  KnownDir& known = known_dirs[key];
  const std::size_t count = std::min(resolved.found, resolved.components.size());
  known.host_components.assign(resolved.components.begin(), resolved.components.begin() + count);
  known.host = host;
  known.device = status.st_dev;
  known.inode = status.st_ino;
  return known;
}

Result<OpenDir> Dos::Impl::OpenDirectory(DosPath path) {
  Result<Resolved> started = Start(path);
  if (!started) return started.error();
  const std::string key = Key(*started, started->components.size());
  int err = 0;
  if (auto it = known_dirs.find(key); it != known_dirs.end()) {
    std::optional<OpenDir> dir = OpenHostDir(it->second.host, err);
    if (dir && SameDirectory(dir->status(), it->second)) return std::move(*dir);
    known_dirs.erase(it);
  }

  Result<Resolved> target = Resolve(std::move(path));
  if (!target) return target.error();
  if (!target->is_directory()) return DosError::kPathNotFound;
  std::optional<OpenDir> dir = OpenHostDir(target->Host(), err);
  if (!dir) return FromErrno(err);
  Remember(key, *target, dir->host(), dir->status());
  return std::move(*dir);
}

void Dos::Impl::Changed(const std::string& host_dir) {
  cache.Forget(host_dir);
  const std::string below = host_dir == "/" ? host_dir : host_dir + "/";
  std::erase_if(known_dirs, [&](const auto& entry) { return entry.second.host.starts_with(below); });
}

Resolved Dos::Impl::Here() const {
  Resolved here;
  here.drive = current_drive;
  here.root = *drives.Root(static_cast<char>('A' + current_drive));
  here.components = cwd[current_drive];
  here.found = here.components.size();
  here.parent = here.HostPrefix(here.components.empty() ? 0 : here.components.size() - 1);
  return here;
}

}  // namespace dos
