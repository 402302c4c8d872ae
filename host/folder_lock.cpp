/*
 * Opens a folder and tries once for an exclusive flock, giving the descriptor up when that fails.
 */
#include "host/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>

namespace host {

UniqueFd LockFolder(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.valid() && ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) fd.reset();
  return fd;
}

}  // namespace host
