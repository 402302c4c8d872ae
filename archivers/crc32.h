#pragma once
// The CRC-32 of ZIP and ARJ (reflected polynomial 0xEDB88320).

#include <cstdint>
#include <span>

namespace archivers {

std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

}  // namespace archivers
