#pragma once
// The time of day that stamps the run log's lines and the steady clock that times the run and
// its flushes. Tests put a clock of their own in its place.

#include <cstdint>

namespace tunelore {

struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class RunClock {
 public:
  virtual ~RunClock() = default;
  virtual LocalTime Now() = 0;
  // Milliseconds from any fixed start; never goes back.
  virtual std::int64_t Milliseconds() = 0;
};

// The host's clocks. The local time is broken down once a second at most: a line for every
// entry of a long listing must not cost a time-zone lookup each.
class HostRunClock : public RunClock {
 public:
  LocalTime Now() override;
  std::int64_t Milliseconds() override;

 private:
  std::int64_t second_ = -1;
  LocalTime local_{};
};

}  // namespace tunelore
