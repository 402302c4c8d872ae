#pragma once
// The state behind Dos: the drive map, a current directory per drive, the directory cache,
// and the walk that turns a DOS path into a host path one component at a time.

#include <sys/stat.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dir_cache.h"
#include "dos/dos.h"
#include "dos/dos_path.h"

namespace dos {

// A DOS path on the host. The first `found` components are host names of existing entries;
// the rest are kept as written.
struct Resolved {
  int drive = 0;  // 0 is A:
  std::string root;
  std::vector<std::string> components;
  std::size_t found = 0;
  bool blocked = false;  // a component before the last is no directory
  struct stat status {};  // of the whole path when it exists

  bool exists() const { return !blocked && found == components.size(); }
  bool parent_exists() const { return !blocked && found + 1 >= components.size(); }
  bool is_directory() const { return exists() && S_ISDIR(status.st_mode); }
  // The host path of the first count components.
  std::string HostPrefix(std::size_t count) const;
  std::string Host() const { return HostPrefix(components.size()); }
  std::string HostParent() const { return HostPrefix(components.empty() ? 0 : components.size() - 1); }
  // Why an existing entry was wanted and not found: only the last component missing is
  // "file not found", anything before it "path not found".
  DosError Missing() const;
};

struct Dos::Impl {
  DriveMap drives;
  int current_drive = 2;
  std::array<std::vector<std::string>, 26> cwd;  // host names below each drive's root
  DirCache cache;

  Result<Resolved> Resolve(const DosPath& path);
  Result<Resolved> Resolve(std::string_view path) { return Resolve(ParseDosPath(path)); }
  // The current directory of the current drive.
  Resolved Here() const;
};

// A file with no write permission bit for anyone is DOS's read-only file.
inline bool IsReadOnly(const struct stat& status) {
  return S_ISREG(status.st_mode) && (status.st_mode & 0222) == 0;
}

}  // namespace dos
