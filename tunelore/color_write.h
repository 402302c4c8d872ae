#pragma once
// Coloured output: a text carries its colours inline as "^" and two characters.

#include "common/short_text.h"
#include "crt/console.h"

namespace tunelore {

// The colour number of a code's two characters: (10*(c1-48) + (c2-48)) mod 256.
std::uint8_t ColorCodeNumber(unsigned char c1, unsigned char c2);
// Writes the text at the cursor with its colour codes applied. An incomplete code at the very
// end (a caret among the last two characters) sets no colour and writes nothing.
void WriteMarkup(crt::Console& console, const common::Text& text);
void ColorWrite(crt::Console& console, const common::Text& text);
void ColorWriteLn(crt::Console& console, const common::Text& text);
// The text without its colour codes, as the log and plain output read it.
std::string PlainText(const common::Text& text);

}  // namespace tunelore
