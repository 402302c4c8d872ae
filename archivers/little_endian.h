#pragma once
// Reading little-endian header fields. Callers check the bounds first.

#include <cstddef>
#include <cstdint>
#include <span>

namespace archivers {

inline std::uint16_t Le16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

inline std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(Le16(bytes, at)) |
         static_cast<std::uint32_t>(Le16(bytes, at + 2)) << 16;
}

inline std::uint64_t Le64(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint64_t>(Le32(bytes, at)) |
         static_cast<std::uint64_t>(Le32(bytes, at + 4)) << 32;
}

// True when bytes holds count bytes from at on.
inline bool Holds(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t count) {
  return at <= bytes.size() && count <= bytes.size() - at;
}

}  // namespace archivers
