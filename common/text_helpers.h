#pragma once
// Small text operations shared by the steps of a run.

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "common/short_text.h"

namespace common {

// Letters a to z become A to Z; every other byte stays.
Text UpperText(const Text& text);
// A 16-bit signed whole number as decimal text, without filling.
Text IntToText(std::int16_t value);
// Deletes every character of code 0, 1, 2, 16, 22, 23, 26, 29, 30, 31 or 32, wherever it
// stands: "SONG    .MOD" becomes "SONG.MOD".
Text CleanName(const Text& text);
// True for the characters CleanName deletes.
constexpr bool CleanedAway(unsigned char c) {
  // One bit per code 0 to 32, tested for every character of every path cleaned.
  constexpr std::uint64_t kCodes = 1ULL << 0 | 1ULL << 1 | 1ULL << 2 | 1ULL << 16 | 1ULL << 22 |
                                   1ULL << 23 | 1ULL << 26 | 1ULL << 29 | 1ULL << 30 | 1ULL << 31 |
                                   1ULL << 32;
  return c <= 32 && (kCodes >> c & 1) != 0;
}
// The last three characters; a shorter text gives a value that equals no three-letter ending.
// Inline: the walk asks it several times a record, mostly to compare it at once.
inline Text LastThree(const Text& text) {
  if (text.size() < 3) return text;  // fewer than three characters match no ending
  return Text(text.view().substr(text.size() - 3));
}
// The parts one after the other as one Text, cut at its length as appending would cut it, made
// in one piece (a run makes a few for every record).
Text TextOfParts(std::initializer_list<std::string_view> parts);
// The last line of a program's output, the blanks behind it left out: what it said last, for a
// message. A line ends at "\n" or "\r".
std::string_view LastLine(std::string_view output, std::string_view blanks);

}  // namespace common
