#pragma once
// The one owner of a host file descriptor: closed when it goes, moved but never copied.

#include <utility>

namespace host {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  // Closes the descriptor held, if any (how that went is not heard: see Close), and holds fd.
  void reset(int fd = -1);
  // Closes it now: 0, or the errno close gave. Linux releases the descriptor either way, so
  // it is never closed twice.
  int Close();

 private:
  int fd_ = -1;
};

}  // namespace host
