/*
 * Pins down the text helpers and the process mode parser by comparing their results with literal
 * values; the tests share no state, so their order does not matter.
 */
#include "common/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "tunelore/process_mode.h"

namespace {

using common::Text;
using common::CleanName;
using common::IntToText;
using common::LastThree;
using common::UpperText;

TEST(TextHelpers, UpperTextTouchesOnlyAsciiLetters) {
  EXPECT_EQ(common::UpperText("general.dir"), "GENERAL.DIR");
  // Bytes from 0x80 up must come through unchanged. The z also ends the \xe4 escape; a hex digit
  // there would be read as part of it.
  EXPECT_EQ(common::UpperText(std::string("a1.\x81\xe4z")), std::string("A1.\x81\xe4Z"));
  EXPECT_EQ(common::UpperText(""), "");
}

TEST(TextHelpers, IntToText) {
  EXPECT_EQ(common::IntToText(0), "0");
  EXPECT_EQ(common::IntToText(-5), "-5");
  EXPECT_EQ(common::IntToText(255), "255");
  EXPECT_EQ(common::IntToText(-32768), "-32768");
}

TEST(TextHelpers, CleanNameDropsBlanksAndTheListedControls) {
  EXPECT_EQ(common::CleanName("SONG    .MOD"), "SONG.MOD");
  std::string all;
  // Appending one by one gets the zero byte in as well, which a plain literal would end at.
  for (int c = 0; c < 34; ++c) all += static_cast<char>(c);
  // Kept: 3-15, 17-21, 24, 25, 27, 28 and '!' (33).
  std::string kept;
  for (int c : {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 24, 25, 27, 28, 33})
    kept += static_cast<char>(c);
  EXPECT_EQ(common::CleanName(Text(all)), Text(kept));
}

TEST(TextHelpers, LastThree) {
  EXPECT_EQ(common::LastThree("SONG.MOD"), "MOD");
  EXPECT_EQ(common::LastThree("song.mod"), "mod");
  EXPECT_EQ(common::LastThree("MOD"), "MOD");
  // What a short name returns is left open; it just must not pass for one of these endings.
  for (const char* shorter : {"", "D", "OD"}) {
    for (const char* ending : {"MOD", "ZIP", "ARJ", "LZH"}) EXPECT_NE(common::LastThree(shorter), ending);
  }
}

TEST(ProcessMode, ConvertsWordTwo) {
  struct Case {
    const char* word;
    int mode;
  };
  // A number keeps its low byte: 257 is $101 and gives 1, -1 gives 255. Malformed words and values
  // beyond 32 bits give 0.
  const Case cases[] = {
      {"1", 1}, {"4", 4}, {"257", 1}, {"-255", 1}, {"+2", 2}, {"$3", 3}, {"$ff", 255},
      {"-1", 255}, {"0", 0}, {"5", 5}, {"x", 0}, {"2a", 0}, {"", 0}, {"-", 0}, {"$", 0},
      {"2147483647", 255}, {"2147483648", 0}, {"-2147483647", 1}, {"-2147483649", 0},
      {"$FFFFFFFF", 255}, {"$00000000103", 3}, {"$100000000", 0}, {"99999999999999999999", 0},
      {" 1", 0}, {"1.0", 0}, {"--1", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(tunelore::ParseProcessMode(c.word), c.mode) << c.word;
}

}  // namespace
