/*
 * Answers the clock calls from clock_gettime and a thread sleep, gives Clock its default wait on
 * poll, and splits a nanosecond count into local calendar fields.
 */
#include "host/clock.h"

#include <poll.h>
#include <time.h>

#include <algorithm>

#include <thread>

namespace host {

std::int64_t HostClock::NowNs() const {
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::chrono::nanoseconds HostClock::Steady() const {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void HostClock::Wait(std::chrono::milliseconds duration) {
  if (duration.count() > 0) std::this_thread::sleep_for(duration);
}

int Clock::WaitForInput(std::span<pollfd> descriptors, std::chrono::milliseconds most) {
  // A negative wait becomes 0, since poll takes a negative timeout as no limit at all; the upper
  // bound of 1 << 30 keeps the count inside an int.
  const auto timeout = static_cast<int>(std::clamp<std::int64_t>(most.count(), 0, 1 << 30));
  return ::poll(descriptors.data(), descriptors.size(), timeout);
}

LocalTime LocalTimeOf(std::int64_t ns_since_1970) {
  // Whole seconds down, also before 1970.
  std::int64_t seconds = ns_since_1970 / 1'000'000'000;
  // Division cuts toward zero: -1 ns gives 0 seconds and remainder -1, so this makes it second -1.
  if (ns_since_1970 % 1'000'000'000 < 0) --seconds;
  const auto time = static_cast<time_t>(seconds);
  struct tm local {};
  if (::localtime_r(&time, &local) == nullptr) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace host
