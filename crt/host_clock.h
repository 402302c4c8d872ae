#pragma once
// The clock of the host: a pause really waits.

#include <chrono>

#include "crt/console.h"

namespace crt {

// The monotonic time to the kernel's tick (Linux's coarse clock): a few nanoseconds to ask,
// so it can be asked after every character; its resolution is far below a draw interval.
std::chrono::nanoseconds CoarseMonotonicNow();

class HostClock : public Clock {
 public:
  void Pause(int milliseconds) override;
};

}  // namespace crt
