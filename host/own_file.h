#pragma once
// The one rule for every file a run creates, empties, deletes or writes: it is the run's own,
// an ordinary file with one name, reached without following a symbolic link. Anything else
// is left alone, and why is told.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

#include "host/unique_fd.h"

namespace host {

enum class NotOwn {
  kOwn,
  kSymlink,    // a symbolic link, dangling or not
  kHardLinks,  // an ordinary file with more than one name
  kNoFile,     // a directory, a FIFO, a device or a socket
};

// What a status taken without following a link (lstat) says.
NotOwn WhyNotOwn(const struct stat& status);

// Opens name in dir_fd (AT_FDCWD: a path) with flags (O_CREAT may be among them, O_TRUNC
// not), never through a symbolic link and never waiting on a FIFO or a device. Invalid, with
// why set, when it is no file of the run's own; invalid with err set (why kOwn) when the open
// itself failed.
UniqueFd OpenOwnFile(int dir_fd, const std::string& name, int flags, NotOwn& why, int& err);

// The status of name in dir_fd, a link itself rather than what it points at; nothing (errno
// set) when it cannot be had.
std::optional<struct stat> StatNoFollow(int dir_fd, const std::string& name);
// Where a symbolic link points, as written in it; "" when it cannot be read.
std::string LinkTarget(int dir_fd, const std::string& name);

}  // namespace host
