#include "common/text_helpers.h"

#include <array>
#include <string>
#include <string_view>

#include "common/ascii_case.h"

namespace common {

Text UpperText(const Text& text) { return Text(common::AsciiUpper(text.view())); }

Text IntToText(std::int16_t value) { return Text(std::to_string(value)); }

Text CleanName(const Text& text) {
  // Cleaned on the stack: two names a record are cleaned, and the result is made in one piece.
  std::array<char, Text::kMax> kept;
  std::size_t length = 0;
  for (unsigned char c : text.view()) {
    if (!CleanedAway(c)) kept[length++] = static_cast<char>(c);
  }
  return Text(std::string_view(kept.data(), length));
}

Text LastThree(const Text& text) {
  if (text.size() < 3) return text;  // fewer than three characters match no ending
  return Text(text.view().substr(text.size() - 3));
}

}  // namespace common
