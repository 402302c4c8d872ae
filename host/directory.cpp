/*
 * Lists the names in an open directory with getdents64 and reads the status of one entry with
 * statx. ReadNames and ForEachName share one reading loop, which starts where the descriptor
 * stands and leaves it at the end; ForEachName rewinds first, so it can be repeated on the same
 * descriptor. StatEntry copies what statx gives into a plain struct stat, and falls back to
 * fstatat where statx is not implemented.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "host/directory.h"

namespace host {

namespace {

// getdents64 directly: opendir would stat the descriptor once more.
bool VisitNames(int dir_fd, int& err, const std::function<void(std::string_view)>& each) {
  // The kernel fills this with whole dirent64 records that are read in place below, hence the
  // alignment.
  alignas(dirent64) char buffer[32768];
  for (;;) {
    const ssize_t got = ::getdents64(dir_fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    if (got == 0) return true;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      const std::string_view name = entry->d_name;
      // The view points into buffer, which the next getdents64 overwrites, so each must copy a
      // name it wants to keep.
      if (name != "." && name != "..") each(name);
      // Records differ in length with their names; d_reclen leads to the next one.
      at += entry->d_reclen;
    }
  }
}

}  // namespace

std::optional<std::vector<std::string>> ReadNames(int dir_fd, int& err) {
  std::vector<std::string> names;
  if (!VisitNames(dir_fd, err, [&](std::string_view name) { names.emplace_back(name); })) return std::nullopt;
  return names;
}

bool ForEachName(int dir_fd, int& err, const std::function<void(std::string_view)>& each) {
  if (::lseek(dir_fd, 0, SEEK_SET) < 0) {
    err = errno;
    return false;
  }
  return VisitNames(dir_fd, err, each);
}

namespace {

std::int64_t Nanoseconds(const statx_timestamp& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

timespec Timespec(const statx_timestamp& t) { return {static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)}; }

}  // namespace

std::optional<EntryStatus> StatEntry(int dir_fd, const char* name) {
  struct statx x;
  // The entry itself first: only a link needs a second look, at what it leads to.
  bool link = false;
  int got = ::statx(dir_fd, name, AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &x);
  if (got == 0 && S_ISLNK(x.stx_mode)) {
    link = true;
    got = ::statx(dir_fd, name, AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &x);
  }
  if (got != 0) {
    // Only ENOSYS leads to the fallback, which leaves born_ns empty; any other errno, such as
    // ENOENT for a dangling link, is left for the caller.
    if (errno != ENOSYS) return std::nullopt;
    EntryStatus plain;
    struct stat itself;
    if (::fstatat(dir_fd, name, &itself, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    plain.link = S_ISLNK(itself.st_mode);
    if (::fstatat(dir_fd, name, &plain.status, 0) != 0) return std::nullopt;
    return plain;
  }
  EntryStatus entry;
  entry.link = link;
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
  // The mask tells whether the file system supplied a birth time; without the bit born_ns stays
  // empty instead of reading as 1970.
  if (x.stx_mask & STATX_BTIME) entry.born_ns = Nanoseconds(x.stx_btime);
  return entry;
}

}  // namespace host
