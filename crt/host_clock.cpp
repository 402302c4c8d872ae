#include "crt/host_clock.h"

#include <chrono>
#include <thread>

namespace crt {

void HostClock::Pause(int milliseconds) {
  if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace crt
