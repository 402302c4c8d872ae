#include "dos/resolver.h"

#include <optional>

namespace dos {
namespace {

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

std::optional<struct stat> Status(const std::string& host_path) {
  struct stat status;
  if (::stat(host_path.c_str(), &status) != 0) return std::nullopt;
  return status;
}

}  // namespace

std::string Resolved::HostPrefix(std::size_t count) const {
  std::string path = root;
  for (std::size_t i = 0; i < count; ++i) path = Join(path, components[i]);
  return path;
}

DosError Resolved::Missing() const {
  return !blocked && found + 1 == components.size() ? DosError::kFileNotFound
                                                    : DosError::kPathNotFound;
}

Result<Resolved> Dos::Impl::Resolve(const DosPath& path) {
  Resolved resolved;
  resolved.drive = path.drive ? *path.drive - 'A' : current_drive;
  std::optional<std::string> root = drives.Root(static_cast<char>('A' + resolved.drive));
  if (!root) return DosError::kInvalidDrive;
  resolved.root = *root;

  if (!path.rooted) resolved.components = cwd[resolved.drive];
  for (const std::string& component : path.components) {
    if (component.find('\0') != std::string::npos) return DosError::kPathNotFound;
    if (component == ".") continue;
    if (component == "..") {
      if (!resolved.components.empty()) resolved.components.pop_back();
      continue;
    }
    resolved.components.push_back(component);
  }

  // The path as written is the common case and costs one stat.
  if (std::optional<struct stat> status = Status(resolved.Host())) {
    resolved.found = resolved.components.size();
    resolved.status = *status;
    return resolved;
  }

  // Else one component at a time; each directory's stat both checks that it is one and
  // tells the cache whether its listing still holds.
  std::string dir = resolved.root;
  std::optional<struct stat> dir_status = Status(dir);
  for (std::string& component : resolved.components) {
    if (!dir_status) break;
    std::optional<std::string> host_name = cache.Lookup(dir, *dir_status, component);
    if (!host_name) break;
    std::string candidate = Join(dir, *host_name);
    std::optional<struct stat> status = Status(candidate);
    if (!status) break;
    component = std::move(*host_name);
    ++resolved.found;
    if (resolved.found == resolved.components.size()) {
      resolved.status = *status;
    } else if (!S_ISDIR(status->st_mode)) {
      resolved.blocked = true;
      break;
    }
    dir = std::move(candidate);
    dir_status = status;
  }
  return resolved;
}

Resolved Dos::Impl::Here() const {
  Resolved here;
  here.drive = current_drive;
  here.root = *drives.Root(static_cast<char>('A' + current_drive));
  here.components = cwd[current_drive];
  here.found = here.components.size();
  return here;
}

}  // namespace dos
