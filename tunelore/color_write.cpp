#include "tunelore/color_write.h"

#include <algorithm>
#include <string_view>

namespace tunelore {

std::uint8_t ColorCodeNumber(unsigned char c1, unsigned char c2) {
  return static_cast<std::uint8_t>(10 * (c1 - 48) + (c2 - 48));
}

void WriteMarkup(crt::Console& console, const common::Text& text) {
  const std::string_view view = text.view();
  std::size_t i = 0;
  while (i < view.size()) {
    if (view[i] == '^') {
      if (i + 2 < view.size()) console.SetTextColor(ColorCodeNumber(text[i + 1], text[i + 2]));
      i += 3;
    } else {
      // The text up to the next colour code goes to the console in one piece.
      const std::size_t end = std::min(view.find('^', i), view.size());
      console.Write(view.substr(i, end - i));
      i = end;
    }
  }
}

std::string PlainText(const common::Text& text) {
  const std::string_view view = text.view();
  std::string out;
  for (std::size_t i = 0; i < view.size();) {
    if (view[i] == '^') {
      i += 3;
    } else {
      out += view[i++];
    }
  }
  return out;
}

void ColorWrite(crt::Console& console, const common::Text& text) { WriteMarkup(console, text); }

void ColorWriteLn(crt::Console& console, const common::Text& text) {
  WriteMarkup(console, text);
  console.WriteLn();
}

}  // namespace tunelore
