#pragma once
#include <cstdint>
#include <string_view>

namespace tunelore {

// Word 2 of the command line as ProcessMode: an optional sign, then decimal digits or "$" and
// hexadecimal digits, fitting in 32 bits; the value's lowest 8 bits. Anything else gives 0.
std::uint8_t ParseProcessMode(std::string_view word);

}  // namespace tunelore
