/*
 * Converts between screen bytes, Unicode code points and UTF-8. One constant 256-entry table
 * serves both directions: output indexes it by byte, input searches it for a code point.
 * Utf8ToCp437 decodes and checks one character at a time, passes it to UnicodeToCp437 and stops at
 * the first failure, so a caller gets the whole text or nothing. The two Append functions go the
 * other way and add to the caller's string.
 */
#include "crt/cp437.h"

namespace crt {

namespace {

// Joins the ranges by index: 0 to 31 from kLow, 32 to 126 as their own ASCII codes, 127 by itself,
// 128 to 255 from kHigh. Byte 130 thus takes kHigh[2], 0x00E9.
constexpr std::array<char32_t, 256> BuildTable() {
  constexpr char32_t kLow[32] = {
      0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
      0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
      0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
      0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
  constexpr char32_t kHigh[128] = {
      0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
      0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
      0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
      0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
      0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
      0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
      0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
      0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
      0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
      0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
      0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
      0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
      0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
      0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
      0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
      0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
  std::array<char32_t, 256> table{};
  for (int i = 0; i < 32; ++i) table[i] = kLow[i];
  for (int i = 32; i < 127; ++i) table[i] = static_cast<char32_t>(i);
  table[127] = 0x2302;
  for (int i = 0; i < 128; ++i) table[128 + i] = kHigh[i];
  return table;
}

}  // namespace

// The initializer is a constant expression, so the table is filled before dynamic initializers in
// other source files can read it.
const std::array<char32_t, 256> kCp437ToUnicode = BuildTable();

std::optional<std::uint8_t> UnicodeToCp437(char32_t code_point) {
  if (code_point < 0x80) return static_cast<std::uint8_t>(code_point);
  for (int i = 1; i < 256; ++i) {
    // Entries 32 to 126 are ASCII, answered above, so the search skips them.
    if ((i < 32 || i >= 127) && kCp437ToUnicode[i] == code_point) {
      return static_cast<std::uint8_t>(i);
    }
  }
  return std::nullopt;
}

std::optional<std::string> Utf8ToCp437(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    // 0xC0 and 0xC1 could only start overlong forms; they, stray continuation bytes and leads
    // above 0xF4 get length 0 and are refused.
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || i + length > text.size()) return std::nullopt;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. C3 A9
    // gives 0x03, then 0x03 << 6 | 0x29 = 0xE9, which is byte 130.
    char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code_point = (code_point << 6) | (next & 0x3F);
    }
    // Refuses overlong forms, such as E0 80 80 for 0. Surrogates need no test here, since the
    // table has no entry for them.
    if ((length == 3 && code_point < 0x800) || (length == 4 && code_point < 0x10000)) return std::nullopt;
    std::optional<std::uint8_t> byte = UnicodeToCp437(code_point);
    if (!byte) return std::nullopt;
    bytes += static_cast<char>(*byte);
    i += length;
  }
  return bytes;
}

// Picks the shortest form that holds the value: 0x2588 becomes E2 96 88. The range is not checked.
void AppendUtf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

void AppendCp437AsUtf8(std::string& out, std::uint8_t ch) {
  // Entry 0 of the table is 0, which would put a NUL into the output.
  AppendUtf8(out, ch == 0 ? U' ' : kCp437ToUnicode[ch]);
}

}  // namespace crt
