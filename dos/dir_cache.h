#pragma once
// The listings of host directories with the DOS names of their entries, kept between calls so
// that a name found without regard to case costs a stat of its directory, not a re-read. A
// listing is read again when the directory's identity or its change times differ and when the
// layer itself changed the directory. A listing read so soon after a change that a later
// change could share its timestamps is "racy": it is not trusted to say which names exist
// (the host is asked for the exact name, and a name it lacks makes it read again), until it
// is read again once the change is old enough.

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dos/dos_error.h"

namespace dos {

struct DirListing {
  std::vector<std::string> host_names;  // byte order, without "." and ".."
  std::vector<std::string> dos_names;   // the DOS name of each host name
  // Capitals of a host name -> its first holder in byte order; DOS name -> its holder.
  std::unordered_map<std::string, std::size_t> by_upper_host;
  std::unordered_map<std::string, std::size_t> by_dos_name;

  // The entry a DOS name component stands for: the exact host name, else its first case
  // variant in byte order, else the host name of an alias.
  std::optional<std::size_t> Find(std::string_view component) const;
};

// A host directory opened for reading, with its status; closed when it goes.
class OpenDir {
 public:
  OpenDir(std::string host, int fd, const struct stat& status)
      : host_(std::move(host)), fd_(fd), status_(status) {}
  OpenDir(OpenDir&& other) noexcept;
  OpenDir& operator=(OpenDir&&) = delete;
  ~OpenDir();

  const std::string& host() const { return host_; }
  int fd() const { return fd_; }
  const struct stat& status() const { return status_; }

 private:
  std::string host_;
  int fd_;
  struct stat status_;
};

// Opens host_dir for reading; nothing, and the errno value in err, when it cannot.
std::optional<OpenDir> OpenHostDir(std::string host_dir, int& err);

class DirCache {
 public:
  // The host name in host_dir that component names (see DirListing::Find). dir_status is the
  // caller's fresh stat of host_dir.
  std::optional<std::string> Lookup(const std::string& host_dir, const struct stat& dir_status,
                                    std::string_view component);
  // The DOS name of host_name in host_dir; a name the listing lacks gets its own form.
  std::string DosName(const std::string& host_dir, const std::string& host_name);
  // Reads an open directory afresh: a directory search must see every change.
  Result<std::shared_ptr<const DirListing>> Reread(const OpenDir& dir);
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
  struct Entry {
    std::shared_ptr<const DirListing> listing;
    Snapshot snapshot;
    std::int64_t last_change_ns = 0;
    bool racy = false;
  };

  // The entry of host_dir, read again when the directory differs from its snapshot or a racy
  // listing has grown old enough; reread tells whether this call read it. Nothing when the
  // directory cannot be read.
  const Entry* Current(const std::string& host_dir, const struct stat& dir_status, bool& reread);
  const Entry* Load(const std::string& host_dir, int& err);
  const Entry* Load(const OpenDir& dir, int& err);

  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace dos
