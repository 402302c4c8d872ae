/*
 * Small text operations that each return a new Text and leave the argument unchanged.
 */
#include "tunelore/text_helpers.h"

#include <string>

#include "common/ascii_case.h"

namespace tunelore {

Text UpperText(const Text& text) { return Text(common::AsciiUpper(text.view())); }

// The longest value, -32768, gives six characters.
Text IntToText(std::int16_t value) { return Text(std::to_string(value)); }

Text CleanName(const Text& text) {
  std::string s;
  s.reserve(text.size());
  for (unsigned char c : text.view()) {
    if (!CleanedAway(c)) s += static_cast<char>(c);
  }
  return Text(s);
}

Text LastThree(const Text& text) {
  if (text.size() < 3) return text;  // fewer than three characters match no ending
  // SONG.MOD has 8 characters, so the cut starts at 5 and gives MOD.
  return Text(text.view().substr(text.size() - 3));
}

}  // namespace tunelore
