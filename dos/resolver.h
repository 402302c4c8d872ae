#pragma once
// The state behind Dos: the drive map, a current directory per drive, the directory cache,
// and the walk that turns a DOS path into a host path one component at a time.

#include <sys/stat.h>

#include <array>
#include <string>
#include <string_view>
#include <unordered_map>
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
  std::string parent;     // the host path of all components but the last (root when none)

  bool exists() const { return !blocked && found == components.size(); }
  bool parent_exists() const { return !blocked && found + 1 >= components.size(); }
  bool is_directory() const { return exists() && S_ISDIR(status.st_mode); }
  // The host path of the first count components.
  std::string HostPrefix(std::size_t count) const;
  std::string Host() const;
  const std::string& HostParent() const { return parent; }
  // Why an existing entry was wanted and not found: only the last component missing is
  // "file not found", anything before it "path not found".
  DosError Missing() const;
};

// A directory that a DOS path led to, kept so that the next path through it needs no walk from
// the root. It is trusted while its host path still names the same directory; the directories
// above it are not asked again.
struct KnownDir {
  std::vector<std::string> host_components;  // below the drive's root
  std::string host;
  dev_t device = 0;
  ino_t inode = 0;
  bool exact_names = false;  // the last name looked up in it was its exact host name
};

struct Dos::Impl {
  DriveMap drives;
  int current_drive = 2;
  std::array<std::vector<std::string>, 26> cwd;  // host names below each drive's root
  DirCache cache;
  // By drive and components as written (see Key).
  std::unordered_map<std::string, KnownDir> known_dirs;

  Result<Resolved> Resolve(DosPath path);
  Result<Resolved> Resolve(std::string_view path) { return Resolve(ParseDosPath(path)); }
  // The directory a DOS path names, opened for reading.
  Result<OpenDir> OpenDirectory(DosPath path);
  // The layer itself changed host_dir: what was read of it and looked up through it is stale.
  void Changed(const std::string& host_dir);
  // The current directory of the current drive.
  Resolved Here() const;

 private:
  // The drive and the components of a path, "." and ".." applied; nothing found yet.
  Result<Resolved> Start(DosPath path) const;
  // Resolves through the known directory of all components but the last; false when there is
  // none or it no longer stands where it was.
  bool ThroughKnownDir(Resolved& resolved, const std::string& key);
  // From the root, one component at a time; key names the last component's directory.
  void Walk(Resolved& resolved, const std::string& key);
  // Looks the last component up in resolved.parent, whose status is given; true when it was
  // found under its exact host name.
  bool FindLast(Resolved& resolved, const struct stat& dir_status);
  // The first `found` components of resolved lead to host.
  KnownDir& Remember(const std::string& key, const Resolved& resolved, const std::string& host,
                     const struct stat& status);
};

// A file with no write permission bit for anyone is DOS's read-only file.
inline bool IsReadOnly(const struct stat& status) {
  return S_ISREG(status.st_mode) && (status.st_mode & 0222) == 0;
}

}  // namespace dos
