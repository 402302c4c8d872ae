#pragma once
// One record of a Renegade listing (.DIR) file: one listed file. The name, the one-line
// description and the pointer to the extended description are interpreted; every other byte
// of the 146 is carried as read.

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/short_text.h"

namespace tunelore {

// ExtendedPointer of a file without an extended description (all four bytes 255).
inline constexpr std::int32_t kNoExtendedRecord = -1;

struct DirRecord {
  static constexpr std::size_t kSize = 146;

  common::ShortText<12> FileName() const;
  common::ShortText<60> Description() const;
  void SetDescription(const common::ShortText<60>& text);
  // The index of the file's record in EXTENDED.DAT, least significant byte first.
  std::int32_t ExtendedPointer() const;
  void SetExtendedPointer(std::int32_t index);

  std::array<std::uint8_t, kSize> bytes{};
};

}  // namespace tunelore
