#pragma once
// The listings of host directories with the DOS names of their entries, kept between calls so
// that a name found without regard to case costs a stat of its directory, not a re-read. A
// listing is read again when the directory's identity or its change times differ and when the
// layer itself changed the directory. A listing read so soon after a change that a later
// change could share its timestamps is "racy": it is not trusted to say which names exist
// (the host is asked for the exact name, and a name it lacks makes it read again), until it
// is read again once the change is old enough.

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dos/dos_error.h"
#include "dos/short_name.h"
#include "host/unique_fd.h"
#include "host/clock.h"

namespace dos {

struct DirListing {
  std::vector<std::string> host_names;  // byte order, without "." and ".."
  std::vector<std::string> dos_names;   // the DOS name of each host name
  UpperIndex by_capitals;               // of the host names
  // The DOS names that are not the capitals of their host name (the ~N aliases): the others
  // are found through by_capitals.
  std::unordered_map<std::string, std::size_t> by_alias;

  // The entry a DOS name component stands for: the exact host name, else the name in lower
  // case, else in capitals, else its first case variant in byte order, else the host name of
  // an alias.
  std::optional<std::size_t> Find(std::string_view component) const;
};

// The host names a component most likely has, in the order in which they win: itself, in
// lower case, in capitals (each once). Returns how many of names were filled.
int CaseCandidates(std::string_view component, std::array<std::string, 3>& names);

// True when a directory is big enough (by its size on the host) that asking for a name's
// likely forms costs less, name after name, than reading the directory once and keeping it.
bool WorthTryingCandidates(const struct stat& dir_status);

// Opens host_dir for reading; an invalid descriptor (get() < 0, errno set) when it cannot.
host::UniqueFd OpenHostDir(const std::string& host_dir);

class DirCache {
 public:
  explicit DirCache(const host::Clock& clock) : clock_(&clock) {}
  void UseClock(const host::Clock& clock) { clock_ = &clock; }
  const host::Clock& clock() const { return *clock_; }

  // True when the change times in status are old enough that no later change can share them,
  // so that equal times later mean no change.
  bool Settled(const struct stat& status) const;
  std::int64_t Now() const { return clock_->NowNs(); }

  // The host name in host_dir that component names (see DirListing::Find). dir_status is the
  // caller's fresh stat of host_dir; dir_fd an open descriptor of it, or -1. Unless the
  // listing is kept, the likely names (CaseCandidates) are asked for first, and the directory
  // is read only when none of them exists: a lookup does not cost more in a bigger folder.
  std::optional<std::string> Lookup(const std::string& host_dir, int dir_fd,
                                    const struct stat& dir_status, std::string_view component);
  // The same answer from the directory's listing, read and kept when it is not kept yet: for
  // a folder whose names are looked up again and again.
  std::optional<std::string> LookupInListing(const std::string& host_dir, int dir_fd,
                                             const struct stat& dir_status, std::string_view component);
  // True when the listing kept for host_dir holds for dir_status, so a lookup reads nothing.
  bool Holds(const std::string& host_dir, const struct stat& dir_status) const;
  // The DOS name of host_name in host_dir; a name the listing lacks gets its own form.
  std::string DosName(const std::string& host_dir, const std::string& host_name);
  // Every name of a directory for a search, given its open descriptor and fresh stat: the
  // listing kept is used only when the directory is unchanged and the listing settled, since
  // a search must see every name; otherwise it is read afresh.
  Result<std::shared_ptr<const DirListing>> Listing(const std::string& host_dir, int dir_fd,
                                                    const struct stat& dir_status);
  // The layer itself changed host_dir.
  void Forget(const std::string& host_dir);

 private:
  struct Snapshot {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    bool operator==(const Snapshot&) const = default;
  };
  static Snapshot SnapshotOf(const struct stat& status);

  struct Entry {
    std::shared_ptr<const DirListing> listing;
    Snapshot snapshot;
    std::int64_t last_change_ns = 0;
    std::int64_t racy_window_ns = 0;  // how long after a change its timestamps may recur
    bool racy = false;
  };

  // The entry of host_dir, read again when the directory differs from its snapshot or a racy
  // listing has grown old enough; reread tells whether this call read it. Nothing when the
  // directory cannot be read.
  const Entry* Current(const std::string& host_dir, int dir_fd, const struct stat& dir_status,
                       bool& reread);
  // The entry of host_dir when it holds for dir_status, else nothing; reads nothing.
  const Entry* Fresh(const std::string& host_dir, const struct stat& dir_status) const;
  // Reads host_dir through dir_fd (-1: opens it) from its start. dir_status, when given, is a
  // stat taken just before; else the descriptor is asked.
  const Entry* Load(const std::string& host_dir, int dir_fd, const struct stat* dir_status,
                    int& err);

  const host::Clock* clock_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace dos
