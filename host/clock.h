#pragma once
// The host's time and its waits, passed in so that a test can let time pass without waiting
// for it (host/manual_clock.h).

#include <chrono>
#include <cstdint>
#include <span>

struct pollfd;

namespace host {

class Clock {
 public:
  virtual ~Clock() = default;
  // Nanoseconds since 1970, as in a file's change times.
  virtual std::int64_t NowNs() const = 0;
  // Time that only goes forward, for intervals and deadlines. Asked after every character the
  // console writes, so it must be cheap; its tick may be a few milliseconds.
  virtual std::chrono::nanoseconds Steady() const = 0;
  // Returns once the time has passed.
  virtual void Wait(std::chrono::milliseconds duration) = 0;
  // Returns once one of the descriptors is ready, as poll(2) reports it, or once the time has
  // passed: how many are ready, 0 for none, -1 with errno for a failure.
  virtual int WaitForInput(std::span<pollfd> descriptors, std::chrono::milliseconds most);
};

class HostClock final : public Clock {
 public:
  std::int64_t NowNs() const override;
  // Linux's coarse monotonic clock: a few nanoseconds to ask, to the kernel's tick.
  std::chrono::nanoseconds Steady() const override;
  void Wait(std::chrono::milliseconds duration) override;
};

// A moment as the host's time zone gives it; all zero when the host cannot tell.
struct LocalTime {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};
LocalTime LocalTimeOf(std::int64_t ns_since_1970);

}  // namespace host
