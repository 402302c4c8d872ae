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
  struct stat status {};  // of the whole path when it exists and status_known
  bool status_known = true;
  std::string parent;     // the host path of all components but the last (root when none)
  int parent_fd = -1;     // an open descriptor of parent for the rest of the call, or -1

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

// A directory that a DOS path led to, held open, so that the next path through it needs no
// walk from the root and its entries are reached beside it. It is trusted while it exists;
// when its change times move (renaming it moves them too), or while they are too recent to
// tell a later change, its host path is checked again. The directories above it are not
// asked again.
struct KnownDir {
  std::string key;  // in known_dirs
  std::vector<std::string> host_components;  // below the drive's root
  std::string host;
  host::UniqueFd fd;
  struct stat seen {};  // its status when its host path last led to it
  bool settled = false;  // seen's change times were settled then
  std::int64_t checked_ns = 0;  // when the descriptor was last asked for its status
  bool trusted_recent = false;  // the last Known call trusted that status without asking

  // A run of opens in a big folder whose names differ from the files' in case would pay a
  // failed open of the name as written each time; when the opens expected still outweigh
  // one read of the folder, the hashes of its names (as at seen) say which form exists.
  std::int64_t expected_opens = 0;  // told by ExpectOpens
  std::int64_t opens = 0;           // since then
  std::int64_t exact_misses = 0;    // opens whose name as written did not exist
  // Four bytes a name: a hash shared by two names only costs a lookup the hashes would have
  // spared, and 100,000 names take 800 KB.
  std::vector<std::uint32_t> name_hashes;   // sorted; empty until read
  std::vector<std::uint32_t> upper_hashes;  // of the names in capitals, sorted
  bool names_read = false;

  void ForgetNames() {
    name_hashes.clear();
    upper_hashes.clear();
    names_read = false;
  }
};

// A directory held by Dos::HoldDirectory: its components as written and as found.
struct HeldDir {
  int drive = 0;
  std::vector<std::string> written;
  std::vector<std::string> host_components;
  host::UniqueFd fd;
};

struct Dos::Impl {
  DriveMap drives;
  int current_drive = 2;
  std::array<std::vector<std::string>, 26> cwd;  // host names below each drive's root
  std::array<std::string, 26> cwd_keys;          // known-directory key of each; "" until asked
  std::string key_buffer;                        // KnownParent's, kept to spare an allocation
  host::HostClock host_clock;
  DirCache cache{host_clock};
  WriteFaults* faults = nullptr;  // handed to every file opened
  // By drive and components as written (see Key in resolver.cpp).
  std::unordered_map<std::string, KnownDir> known_dirs;
  std::vector<HeldDir> held_dirs;
  const std::vector<std::string> no_components{};  // a rooted path's base
  // Moves whenever a known directory goes or a current directory changes.
  std::uint64_t generation = 0;
  // The folder part of the last file path opened through a known directory, as written, and
  // that directory, while generation stands where it stood then: the next module of an area
  // is one string compare away from its folder.
  std::string last_folder_text;
  KnownDir* last_folder = nullptr;
  std::uint64_t last_folder_generation = 0;

  // With stat_last false, a last component that its directory's listing vouches for is not
  // asked for its status (status_known false): the caller opens it and asks the descriptor.
  Result<Resolved> Resolve(const DosPath& path, bool stat_last = true);
  Result<Resolved> Resolve(std::string_view path) { return Resolve(ParseDosPath(path)); }
  DosError Hold(const DosPath& path);
  // The directory a DOS path names, open, with its fresh status; valid until the next call.
  Result<KnownDir*> OpenDirectory(const DosPath& path, struct stat& status);
  // The known directory of a plain path's last component (no "." or ".." in the path): the
  // short way for a path that Resolve would send through the same known directory, without
  // walking it. Nothing otherwise.
  // With recent_ok, a settled directory asked for its status a moment ago (see
  // kRecheckNs) is trusted without asking again: a lookup that then fails asks it.
  KnownDir* KnownParent(const DosPath& path, struct stat& status, bool recent_ok = false);
  // The layer itself changed host_dir: what was read of it and looked up through it is stale.
  void Changed(const std::string& host_dir);
  // The known directory dir, with its status, while it stands where it stood; else it is
  // forgotten and nothing is returned.
  KnownDir* Confirm(KnownDir& dir, struct stat& status, bool recent_ok);
  std::int64_t Now() const { return cache.Now(); }
  // The current directory of the current drive.
  Resolved Here() const;
  void SetCwd(int drive, std::vector<std::string> host_components);

 private:
  const std::string& CwdKey(int drive);
  // The drive and the components of a path, "." and ".." applied; nothing found yet.
  Result<Resolved> Start(const DosPath& path) const;
  // The known directory under key, with its fresh status; nothing when there is none or it no
  // longer stands where it was.
  KnownDir* Known(const std::string& key, struct stat& status, bool recent_ok = false);

  // Holds host open as the directory that the first count components of resolved lead to.
  KnownDir* Remember(const std::string& key, const Resolved& resolved, std::size_t count,
                     const std::string& host, struct stat& status);
  // From the root, one component at a time; key names the last component's directory.
  void Walk(Resolved& resolved, const std::string& key, bool stat_last);
  // Looks the last component up in resolved.parent, whose fresh status is given.
  void FindLast(Resolved& resolved, const struct stat& dir_status, bool stat_last);
};

// A file with no write permission bit for anyone is DOS's read-only file.
inline bool IsReadOnly(const struct stat& status) {
  return S_ISREG(status.st_mode) && (status.st_mode & 0222) == 0;
}

}  // namespace dos
