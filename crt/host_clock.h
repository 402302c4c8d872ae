#pragma once
// The clock of the host: a pause really waits.

#include "crt/console.h"

namespace crt {

class HostClock : public Clock {
 public:
  void Pause(int milliseconds) override;
};

}  // namespace crt
