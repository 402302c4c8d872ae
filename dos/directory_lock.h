#pragma once
// An exclusive lock on a host directory (flock on a descriptor of it), held while the object
// lives, so that two runs never share one working directory.

#include <utility>

#include "host/unique_fd.h"

namespace dos {

class DirectoryLock {
 public:
  DirectoryLock() = default;
  // Closing the only descriptor releases the lock.
  explicit DirectoryLock(host::UniqueFd fd) : fd_(std::move(fd)) {}

  bool held() const { return fd_.valid(); }

 private:
  host::UniqueFd fd_;
};

}  // namespace dos
