#pragma once
// The time of day as the host's file system stamps changes, passed in so that a test can let
// time pass without waiting for it.

#include <cstdint>

namespace host {

class WallClock {
 public:
  virtual ~WallClock() = default;
  // Nanoseconds since 1970, as in a file's change times.
  virtual std::int64_t NowNs() const = 0;
};

class HostWallClock final : public WallClock {
 public:
  std::int64_t NowNs() const override;
};

}  // namespace host
