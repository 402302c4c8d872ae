/*
 * Reads the host's real-time clock as a single count of nanoseconds.
 */
#include "host/wall_clock.h"

#include <time.h>

namespace host {

std::int64_t HostWallClock::NowNs() const {
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

}  // namespace host
