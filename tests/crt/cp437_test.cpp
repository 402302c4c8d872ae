/*
 * Checks the conversions between code page 437 bytes, code points and UTF-8, in both directions.
 * Single bytes and code points are appended to a string the caller owns, while the way back gives
 * an optional, empty when there is no matching byte.
 */
#include "crt/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Utf8Of(std::uint8_t ch) {
  std::string out;
  crt::AppendCp437AsUtf8(out, ch);
  return out;
}

TEST(Cp437Test, GlyphsOfControlCodesAndTheUpperHalf) {
  const struct {
    std::uint8_t ch;
    const char* utf8;
  } cases[] = {
      {0x00, " "},  {0x01, "☺"}, {0x07, "•"}, {0x0A, "◙"}, {0x0D, "♪"}, {0x1B, "←"},
      {0x1F, "▼"},  {'A', "A"},  {0x7F, "⌂"}, {0x80, "Ç"}, {0x9E, "₧"}, {0xB0, "░"},
      {0xC4, "─"},  {0xDB, "█"}, {0xE1, "ß"}, {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8Of(c.ch), c.utf8) << int{c.ch};
}

TEST(Cp437Test, ControlGlyphsInOrder) {
  std::string all;
  for (int ch = 1; ch < 32; ++ch) crt::AppendCp437AsUtf8(all, static_cast<std::uint8_t>(ch));
  EXPECT_EQ(all, "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼");
}

TEST(Cp437Test, ReverseLookupFindsEveryGlyphAndKeepsAscii) {
  // Byte 0 is left out because it is drawn as a space, which leads back to byte 32.
  for (int ch = 1; ch < 256; ++ch) {
    const auto back = crt::UnicodeToCp437(crt::kCp437ToUnicode[ch]);
    ASSERT_TRUE(back.has_value()) << ch;
    EXPECT_EQ(*back, ch);
  }
  // Control codes map to themselves as well as from their glyphs, so both U'\r' and ♪ give 13.
  EXPECT_EQ(crt::UnicodeToCp437(U'\r'), 13);
  EXPECT_EQ(crt::UnicodeToCp437(0), 0);
  EXPECT_EQ(crt::UnicodeToCp437(U'€'), std::nullopt);
  EXPECT_EQ(crt::UnicodeToCp437(0x1F600), std::nullopt);
}

TEST(Cp437Test, Utf8EncodingLengths) {
  std::string out;
  crt::AppendUtf8(out, U'A');
  crt::AppendUtf8(out, U'é');
  crt::AppendUtf8(out, U'☺');
  crt::AppendUtf8(out, 0x1F600);
  // The four characters take one, two, three and four bytes, each added after the last.
  EXPECT_EQ(out, "Aé☺\xF0\x9F\x98\x80");
}

TEST(Cp437Test, Utf8TextToBytes) {
  struct Case {
    std::string_view utf8;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"C:\\TOOLS\\", "C:\\TOOLS\\"},
      {"Dät☺░", "D\x84t\x01\xB0"},
      {"", ""},
      {"€", std::nullopt},                   // no glyph of the code page
      {"a\xC3", std::nullopt},              // cut off
      {"\xC3(", std::nullopt},              // not a continuation byte
      {"\xE0\x81\x81", std::nullopt},       // an overlong A
      {"\xF0\x9F\x98\x80", std::nullopt},   // valid, but no glyph
      {"\xFF", std::nullopt},
  };
  // One bad part refuses the whole text, even after a good "a", whereas empty text gives an empty
  // string and not nullopt. The overlong case carries 1 * 64 + 1 = 65, an "A" in three bytes, and
  // must be refused.
  for (const Case& c : cases) EXPECT_EQ(crt::Utf8ToCp437(c.utf8), c.bytes) << c.utf8;
}

}  // namespace
