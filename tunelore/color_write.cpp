#include "tunelore/color_write.h"

namespace tunelore {

std::uint8_t ColorCodeNumber(unsigned char c1, unsigned char c2) {
  return static_cast<std::uint8_t>(10 * (c1 - 48) + (c2 - 48));
}

void WriteMarkup(crt::Console& console, const common::Text& text) {
  const std::size_t length = text.size();
  std::size_t i = 0;
  while (i < length) {
    if (text[i] == '^') {
      if (i + 2 < length) console.SetTextColor(ColorCodeNumber(text[i + 1], text[i + 2]));
      i += 3;
    } else {
      console.WriteChar(text[i]);
      ++i;
    }
  }
}

void ColorWrite(crt::Console& console, const common::Text& text) { WriteMarkup(console, text); }

void ColorWriteLn(crt::Console& console, const common::Text& text) {
  WriteMarkup(console, text);
  console.WriteLn();
}

}  // namespace tunelore
