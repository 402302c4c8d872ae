#pragma once
// One record of Renegade's FBASES.DAT: one file area. Only the listing's base name and the
// area's directory are read; the rest of the 237 bytes is never looked at.

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/short_text.h"

namespace renegade {

inline constexpr char kUnusedAreaName[] = "<< Not Used >>";

struct FileBaseRecord {
  static constexpr std::size_t kSize = 237;

  // The area's name as the BBS shows it; Renegade names an unused area kUnusedAreaName.
  common::ShortText<40> AreaName() const;
  // DirBaseName: the listing file's name without ".DIR".
  common::ShortText<12> DirBaseName() const;
  // AreaDir: the directory of the area's files; a length byte past the record's end is cut
  // at the end (182 characters).
  common::Text AreaDir() const;

  std::array<std::uint8_t, kSize> bytes{};
};

}  // namespace renegade
