#pragma once
// The texts of an area's .EXT file, as Renegade's releases of today keep them: one Pascal
// string per line (a length byte, then up to 50 characters), no empty line, at most 99
// lines. An entry's listing record names its text by VPointer (1-based) and VTextSize.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "renegade/extended_record.h"

namespace renegade {

using TextLines = std::vector<ExtendedLine>;

inline constexpr int kMostTextLines = 99;

// What becomes of an empty string, which Renegade never writes: left out where the lines are
// edited, kept as the blank line Renegade shows for it where they are shown.
enum class EmptyStrings : std::uint8_t { kLeftOut, kKept };

// The lines of a text read from its bytes as Renegade reads them: strings until the bytes
// are used up. None when a string runs past the end.
std::optional<TextLines> ReadTextLines(std::span<const std::uint8_t> text, EmptyStrings empty);
// The bytes Renegade writes for lines: each filled line as a string, empty ones left out.
std::vector<std::uint8_t> TextBytes(const TextLines& lines);
// The name of a listing's .EXT file, beside it: the listing's name up to its last dot, + ".EXT"
// ("MODS.DIR" gives "MODS.EXT").
std::string TextFileName(std::string_view listing_name);

}  // namespace renegade
