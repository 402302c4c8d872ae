/*
 * Turns text with inline colour codes into console calls, or into strings without the codes. One
 * loop does all the coloured writing, and the message writer feeds it line by line after choosing
 * the breaks. Wrapping and stripping only build strings and never touch the console.
 */
#include "tunelore/color_write.h"

#include <algorithm>
#include <string_view>

namespace tunelore {

std::uint8_t ColorCodeNumber(unsigned char c1, unsigned char c2) {
  // The characters '1' and '4' give 10 * 1 + 4 = 14.
  return static_cast<std::uint8_t>(10 * (c1 - 48) + (c2 - 48));
}

namespace {

void WriteMarkupView(crt::Console& console, std::string_view view) {
  std::size_t i = 0;
  while (i < view.size()) {
    if (view[i] == '^') {
      if (i + 2 < view.size())
        console.SetTextColor(ColorCodeNumber(static_cast<unsigned char>(view[i + 1]),
                                             static_cast<unsigned char>(view[i + 2])));
      // Skipping three even for a cut-off code takes i past the end, which ends the loop.
      i += 3;
    } else {
      // The text up to the next colour code goes to the console in one piece.
      const std::size_t end = std::min(view.find('^', i), view.size());
      console.Write(view.substr(i, end - i));
      i = end;
    }
  }
}

}  // namespace

void WriteMarkup(crt::Console& console, const common::Text& text) { WriteMarkupView(console, text.view()); }

void WriteMessage(crt::Console& console, std::string_view markup, bool plain_output) {
  if (plain_output) {
    WriteMarkupView(console, markup);
    console.WriteLn();
    return;
  }
  // The blank before the word that would pass the width ends the line instead.
  std::string text(markup);
  std::size_t column = 0;
  std::size_t blank = std::string::npos;
  std::size_t column_after_blank = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '^') {
      // With the loop's own ++i this passes all three characters of a code, so codes take up no
      // columns.
      i += 2;
      continue;
    }
    ++column;
    if (text[i] == ' ') {
      blank = i;
      column_after_blank = 0;
      continue;
    }
    ++column_after_blank;
    // With a blank in column 75, the fifth letter after it reaches column 80: the blank becomes
    // the line break and column restarts at 5. Without a blank on the line, a long word runs on.
    if (column > kMessageWidth && blank != std::string::npos) {
      text[blank] = '\n';
      column = column_after_blank;
      blank = std::string::npos;
    }
  }
  std::string_view rest = text;
  for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1)) {
    WriteMarkupView(console, rest.substr(0, end));
    console.WriteLn();
  }
  WriteMarkupView(console, rest);
  console.WriteLn();
}

std::vector<std::string> WrappedLines(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    // The 1 is the joining blank: at width 79, a line of 75 takes a word of 3 but not of 4.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    // The last word has no blank after it, so min keeps the cut within the text.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string PlainText(std::string_view view) {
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
