#pragma once
// The one reading of a whole number from text, for settings and names alike.

#include <cstdint>
#include <optional>
#include <string_view>

namespace common {

// The value of a text of the digits 0 to 9 alone; nothing for an empty text, a sign, a blank
// or any other character, and for a value past 64 bits.
std::optional<std::uint64_t> WholeNumber(std::string_view text);

}  // namespace common
