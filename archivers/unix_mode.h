#pragma once
// The Unix file type bits that ZIP, and LZH archives made on Unix, store with an entry.

#include <cstdint>

namespace archivers {

inline constexpr std::uint32_t kTypeMask = 0170000;
inline constexpr std::uint32_t kTypeDirectory = 0040000;
inline constexpr std::uint32_t kTypeRegular = 0100000;

// Anything but "no type given", a regular file or a directory is a link or a special file.
inline bool IsSpecialType(std::uint32_t mode) {
  const std::uint32_t type = mode & kTypeMask;
  return type != 0 && type != kTypeRegular && type != kTypeDirectory;
}

}  // namespace archivers
