#pragma once
// Small text operations shared by the steps of a run.

#include <cstdint>

#include "common/short_text.h"

namespace tunelore {

using common::Text;

// Letters a to z become A to Z; every other byte stays.
Text UpperText(const Text& text);
// A 16-bit signed whole number as decimal text, without filling.
Text IntToText(std::int16_t value);
// Deletes every character of code 0, 1, 2, 16, 22, 23, 26, 29, 30, 31 or 32, wherever it
// stands: "SONG    .MOD" becomes "SONG.MOD".
Text CleanName(const Text& text);
// True for the characters CleanName deletes.
constexpr bool CleanedAway(unsigned char c) {
  switch (c) {
    case 0: case 1: case 2: case 16: case 22: case 23: case 26: case 29: case 30: case 31: case 32:
      return true;
    default:
      return false;
  }
}
// The last three characters; a shorter text gives a value that equals no three-letter ending.
Text LastThree(const Text& text);

}  // namespace tunelore
