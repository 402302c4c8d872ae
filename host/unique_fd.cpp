/*
 * Closes the descriptor an owner holds, either ignoring or returning what close reported.
 */
#include "host/unique_fd.h"

#include <unistd.h>

#include <cerrno>

namespace host {

void UniqueFd::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

int UniqueFd::Close() {
  if (fd_ < 0) return 0;
  return ::close(release()) == 0 ? 0 : errno;
}

}  // namespace host
