#pragma once
// The clock of a test: time stands still until the test moves it on or the code waits, and a
// wait returns at once, having moved the time on and been recorded.

#include <chrono>
#include <cstdint>
#include <vector>

#include "host/clock.h"

namespace host {

class ManualClock : public Clock {
 public:
  explicit ManualClock(std::int64_t start_ns = 0) : now_ns_(start_ns) {}

  std::int64_t NowNs() const override { return now_ns_; }
  std::chrono::nanoseconds Steady() const override { return steady_; }
  void Wait(std::chrono::milliseconds duration) override {
    waits.push_back(static_cast<int>(duration.count()));
    Advance(duration);
  }

  void Advance(std::chrono::nanoseconds duration) {
    now_ns_ += duration.count();
    steady_ += duration;
  }

  std::vector<int> waits;  // in milliseconds, in the order asked

 private:
  std::int64_t now_ns_;
  std::chrono::nanoseconds steady_{0};
};

}  // namespace host
