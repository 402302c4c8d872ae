/*
 * Reads the kernel's coarse monotonic time and puts the calling thread to sleep for pauses; a zero
 * or negative pause returns at once.
 */
#include "crt/host_clock.h"

#include <time.h>

#include <chrono>
#include <thread>

namespace crt {

std::chrono::nanoseconds CoarseMonotonicNow() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void HostClock::Pause(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace crt
