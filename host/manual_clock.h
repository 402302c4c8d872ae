#pragma once
// The clock of a test: time stands still until the test moves it on or the code waits, and a
// wait returns at once, having moved the time on and been recorded. A wait for descriptors
// returns when one is ready, as the kernel reports it, and no time passes; once the test lets
// the time run on when idle, such a wait in which none is ready at once returns at once too,
// having moved the time on by the whole wait.

#include <poll.h>

#include <chrono>
#include <cstdint>
#include <span>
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

  int WaitForInput(std::span<pollfd> descriptors, std::chrono::milliseconds most) override {
    const int ready = ::poll(descriptors.data(), descriptors.size(), runs_on_when_idle ? 0 : -1);
    if (ready == 0) Advance(most);
    return ready;
  }

  void Advance(std::chrono::nanoseconds duration) {
    now_ns_ += duration.count();
    steady_ += duration;
  }

  std::vector<int> waits;  // in milliseconds, in the order asked
  bool runs_on_when_idle = false;

 private:
  std::int64_t now_ns_;
  std::chrono::nanoseconds steady_{0};
};

}  // namespace host
