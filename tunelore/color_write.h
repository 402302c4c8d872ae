#pragma once
// Coloured output: a text carries its colours inline as "^" and two characters.

#include "common/short_text.h"
#include "crt/console.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tunelore {

// The colour number of a code's two characters: (10*(c1-48) + (c2-48)) mod 256.
std::uint8_t ColorCodeNumber(unsigned char c1, unsigned char c2);
// Writes the text at the cursor with its colour codes applied. An incomplete code at the very
// end (a caret among the last two characters) sets no colour and writes nothing.
void WriteMarkup(crt::Console& console, const common::Text& text);
void ColorWrite(crt::Console& console, const common::Text& text);
void ColorWriteLn(crt::Console& console, const common::Text& text);
// A message of this program's own, not the Part's: on a terminal it is broken between words
// so that no line passes the windows' 79 columns (a longer word stands alone); plain output
// keeps it one line. It may pass 255 characters.
inline constexpr std::size_t kMessageWidth = 79;
void WriteMessage(crt::Console& console, std::string_view markup, bool plain_output);
// The text (no markup) in lines of at most width characters, broken at blanks; a word longer
// than a line stands alone on its line.
std::vector<std::string> WrappedLines(std::string_view text, std::size_t width);
// The text without its colour codes, as the log and plain output read it.
std::string PlainText(std::string_view text);

}  // namespace tunelore
