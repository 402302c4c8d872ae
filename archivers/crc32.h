#pragma once
// The CRC-32 of ZIP and ARJ (reflected polynomial 0xEDB88320).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace archivers {

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// The CRC-32 of many overlapping stretches of one byte run, each of at most kMaxSpan bytes,
// asked for in rising order of their start: each byte is run through the table once, and a
// stretch costs a few steps more. Searching junk for a header whose CRC must match would
// otherwise read up to kMaxSpan bytes for every offset.
class SpanCrcs {
 public:
  static constexpr std::size_t kMaxSpan = 2600;
  explicit SpanCrcs(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  // The CRC-32 of bytes[from, from + size); the caller checks the bounds.
  std::uint32_t Crc(std::size_t from, std::size_t size);

 private:
  static constexpr std::size_t kRing = 4096;  // more than kMaxSpan plus a header's head
  std::span<const std::uint8_t> bytes_;
  std::size_t base_ = 0;
  std::size_t upto_ = 0;
  std::array<std::uint32_t, kRing> states_{};  // the register behind bytes[base_, i)
};

}  // namespace archivers
