/*
 * Makes and trims the bounded texts of a run and finds the last line of a longer output. CleanName
 * and TextOfParts collect their characters in a local array of Text's full size and convert it
 * once at the end. LastLine copies nothing: its result points into output and is valid only as
 * long as that is.
 */
#include "common/text_helpers.h"

#include <algorithm>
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
    // Needs no bounds check, as a Text holds no more characters than kept has room for.
    if (!CleanedAway(c)) kept[length++] = static_cast<char>(c);
  }
  return Text(std::string_view(kept.data(), length));
}

Text TextOfParts(std::initializer_list<std::string_view> parts) {
  std::array<char, Text::kMax> joined;
  std::size_t length = 0;
  for (std::string_view part : parts) {
    // With 250 characters joined, a part of 10 gives 5; parts after that give 0.
    const std::size_t n = std::min(part.size(), joined.size() - length);
    std::copy_n(part.data(), n, joined.data() + length);
    length += n;
  }
  return Text(std::string_view(joined.data(), length));
}

std::string_view LastLine(std::string_view output, std::string_view blanks) {
  const std::size_t last = output.find_last_not_of(blanks);
  if (last == std::string_view::npos) return {};
  const std::size_t end = last + 1;
  // Searching back from the last character kept skips line ends that count as blanks:
  // "One\nTwo\r\n" gives "Two".
  const std::size_t before = output.find_last_of("\r\n", last);
  const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
  return output.substr(start, end - start);
}

}  // namespace common
