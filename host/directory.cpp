#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "host/directory.h"

namespace host {

// getdents64 directly: opendir would stat the descriptor once more.
std::optional<std::vector<std::string>> ReadNames(int dir_fd, int& err) {
  alignas(dirent64) char buffer[32768];
  std::vector<std::string> names;
  for (;;) {
    ssize_t got = ::getdents64(dir_fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return std::nullopt;
    }
    if (got == 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
      at += entry->d_reclen;
    }
  }
  return names;
}

std::optional<std::vector<std::string>> ReadAllNames(int dir_fd, int& err) {
  if (::lseek(dir_fd, 0, SEEK_SET) < 0) {
    err = errno;
    return std::nullopt;
  }
  return ReadNames(dir_fd, err);
}

namespace {

std::int64_t Nanoseconds(const statx_timestamp& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

timespec Timespec(const statx_timestamp& t) { return {static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)}; }

}  // namespace

std::optional<EntryStatus> StatEntry(int dir_fd, const char* name) {
  struct statx x;
  if (::statx(dir_fd, name, AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &x) != 0) {
    if (errno != ENOSYS) return std::nullopt;
    EntryStatus plain;
    if (::fstatat(dir_fd, name, &plain.status, 0) != 0) return std::nullopt;
    return plain;
  }
  EntryStatus entry;
  struct stat& s = entry.status;
  s.st_dev = makedev(x.stx_dev_major, x.stx_dev_minor);
  s.st_ino = x.stx_ino;
  s.st_mode = x.stx_mode;
  s.st_nlink = x.stx_nlink;
  s.st_uid = x.stx_uid;
  s.st_gid = x.stx_gid;
  s.st_rdev = makedev(x.stx_rdev_major, x.stx_rdev_minor);
  s.st_size = static_cast<off_t>(x.stx_size);
  s.st_blksize = static_cast<blksize_t>(x.stx_blksize);
  s.st_blocks = static_cast<blkcnt_t>(x.stx_blocks);
  s.st_atim = Timespec(x.stx_atime);
  s.st_mtim = Timespec(x.stx_mtime);
  s.st_ctim = Timespec(x.stx_ctime);
  if (x.stx_mask & STATX_BTIME) entry.born_ns = Nanoseconds(x.stx_btime);
  return entry;
}

}  // namespace host
