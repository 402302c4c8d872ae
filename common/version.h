#pragma once
// The version the programs report; the build reads it from here for the Debian package too.

namespace common {

inline constexpr char kVersion[] = "1.0";

}  // namespace common
