#include "tunelore/run_clock.h"

#include <chrono>
#include <ctime>

namespace tunelore {

LocalTime HostRunClock::Now() {
  const std::time_t now = std::time(nullptr);
  if (now != second_) {
    second_ = now;
    // One thread; the standard call's shared buffer is read at once.
    if (const std::tm* tm = std::localtime(&now)) {
      local_ = LocalTime{tm->tm_year + 1900, tm->tm_mon + 1, tm->tm_mday,
                         tm->tm_hour,        tm->tm_min,     tm->tm_sec};
    }
  }
  return local_;
}

std::int64_t HostRunClock::Milliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace tunelore
