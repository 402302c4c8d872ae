/*
 * Opens and inspects files by name, accepting only an ordinary file with a single name.
 * OpenOwnFile opens first and then puts the descriptor's status to WhyNotOwn, so the verdict is
 * about the very file it returns, even if the name changes meanwhile. StatNoFollow and LinkTarget
 * look at a name without opening it.
 */
#include "host/own_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace host {

NotOwn WhyNotOwn(const struct stat& status) {
  // Tested before S_ISREG, which a link fails too and would be told as kNoFile.
  if (S_ISLNK(status.st_mode)) return NotOwn::kSymlink;
  if (!S_ISREG(status.st_mode)) return NotOwn::kNoFile;
  if (status.st_nlink > 1) return NotOwn::kHardLinks;
  return NotOwn::kOwn;
}

UniqueFd OpenOwnFile(int dir_fd, const std::string& name, int flags, NotOwn& why, int& err) {
  why = NotOwn::kOwn;
  err = 0;
  // O_NONBLOCK is for the open alone; the F_SETFL below takes it off again.
  UniqueFd fd(::openat(dir_fd, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666));
  if (!fd.valid()) {
    // ELOOP: the name is a link; ENXIO: a FIFO without reader or a device; EISDIR: a folder.
    if (errno == ELOOP) {
      why = NotOwn::kSymlink;
    } else if (errno == ENXIO || errno == EISDIR) {
      why = NotOwn::kNoFile;
    } else {
      err = errno;
    }
    return UniqueFd();
  }
  struct stat status;
  if (::fstat(fd.get(), &status) != 0) {
    err = errno;
    return UniqueFd();
  }
  why = WhyNotOwn(status);
  if (why != NotOwn::kOwn) return UniqueFd();
  // Writes and reads of an ordinary file wait as usual.
  if (::fcntl(fd.get(), F_SETFL, flags & O_APPEND) != 0) {
    err = errno;
    return UniqueFd();
  }
  return fd;
}

std::optional<struct stat> StatNoFollow(int dir_fd, const std::string& name) {
  struct stat status;
  if (::fstatat(dir_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return status;
}

std::string LinkTarget(int dir_fd, const std::string& name) {
  char target[4096];
  const ssize_t n = ::readlinkat(dir_fd, name.c_str(), target, sizeof target);
  // readlinkat cuts a long target without saying so: 4096 bytes may be a cut one, so 4095 is the
  // most returned.
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof target) return {};
  return std::string(target, static_cast<std::size_t>(n));
}

}  // namespace host
