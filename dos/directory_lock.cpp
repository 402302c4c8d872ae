/*
 * Hands a lock's descriptor from object to object, leaving -1 behind so that just one destructor
 * closes it.
 */
#include "dos/directory_lock.h"

#include <unistd.h>

#include <utility>

namespace dos {

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  // Without this test, self-assignment would close the descriptor yet keep its number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// Closing the only descriptor releases the lock.
DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace dos
