#pragma once
// Code page 437, the PC's character set, against Unicode: what a terminal must show for each
// screen byte, and which byte a typed Unicode character stands for.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace crt {

// The glyph of every byte as the PC's screen shows it, 1 to 31 and 127 included (the screen
// has no control characters). Byte 0 shows as a blank; its entry is 0.
extern const std::array<char32_t, 256> kCp437ToUnicode;

// The byte for a Unicode character: ASCII (controls included) stands for itself, every other
// character for the byte whose glyph it is; nothing when code page 437 has no such glyph.
std::optional<std::uint8_t> UnicodeToCp437(char32_t code_point);

// The bytes of a UTF-8 text, character by character as UnicodeToCp437 gives them; nothing
// when the text is not UTF-8 or holds a character code page 437 has no glyph for.
std::optional<std::string> Utf8ToCp437(std::string_view text);

// Appends the UTF-8 of a code point.
void AppendUtf8(std::string& out, char32_t code_point);
// Appends the UTF-8 of a screen byte's glyph (byte 0 as a blank).
void AppendCp437AsUtf8(std::string& out, std::uint8_t ch);

}  // namespace crt
