/*
 * Splits text in one pass without producing empty words; program arguments are first joined into
 * one line.
 */
#include "dos/command_words.h"

namespace dos {

std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    // The cast keeps bytes such as 0x82 in words; as signed char they would be negative and
    // separate.
    if (static_cast<unsigned char>(c) > ' ') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

std::vector<std::string> CommandWords(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return SplitWords(line);
}

}  // namespace dos
