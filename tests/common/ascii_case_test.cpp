// The case folding of every layer: the letters a to z only, never the bytes around them in
// ASCII or the code page's accented letters.

#include "common/ascii_case.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiCase, FoldsTheLettersAToZAndNothingElse) {
  struct Case {
    std::string_view text, upper, lower;
  };
  const Case cases[] = {
      {"song.mod", "SONG.MOD", "song.mod"},
      {"Az@[`{", "AZ@[`{", "az@[`{"},           // the neighbours of the letters stay
      {"\x81\x9a\xe1", "\x81\x9a\xe1", "\x81\x9a\xe1"},  // CP437 u-umlaut, U-umlaut, sharp s
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(common::AsciiUpper(c.text), c.upper) << c.text;
    EXPECT_EQ(common::AsciiLower(c.text), c.lower) << c.text;
  }
  EXPECT_TRUE(common::SameLetters("Song.MOD", "sONG.mod"));
  EXPECT_FALSE(common::SameLetters("\x81", "\x9a"));
  EXPECT_FALSE(common::SameLetters("@", "`"));
  EXPECT_FALSE(common::SameLetters("SONG", "SONGS"));
}

}  // namespace
