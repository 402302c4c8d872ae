#pragma once
// One record of Renegade's EXTENDED.DAT: the four lines of a file's extended description.

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/short_text.h"

namespace tunelore {

using ExtendedLine = common::ShortText<50>;

struct ExtendedRecord {
  static constexpr std::size_t kSize = 204;
  static constexpr int kLineCount = 4;

  // Lines are counted from 1 to 4, as the sysop sees them.
  ExtendedLine Line(int number) const;
  void SetLine(int number, const ExtendedLine& text);
  // Sets every line's length to 0; the characters behind stay.
  void ClearLines();

  std::array<std::uint8_t, kSize> bytes{};
};

}  // namespace tunelore
