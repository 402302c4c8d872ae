#pragma once
// The MD5 digest of a byte string (RFC 1321), as the High Voltage SID Collection keys its
// song lengths by it.

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace common {

using Md5Digest = std::array<std::uint8_t, 16>;

Md5Digest Md5(std::span<const std::uint8_t> bytes);
// The digest in 32 lower-case hexadecimal digits.
std::string Md5Hex(std::span<const std::uint8_t> bytes);

}  // namespace common
