/*
 * Sorts the command line's words in one pass: options set fields of RunOptions, the others move to
 * a new list that replaces words at the end.
 */
#include "tunelore/options.h"

namespace tunelore {

RunOptions TakeOptions(std::vector<std::string>& words) {
  RunOptions options;
  std::vector<std::string> left;
  bool ended = false;
  for (std::string& word : words) {
    // Words with a single dash, such as "-1", stay ordinary words, so a signed mode gets through.
    if (ended || !word.starts_with("--")) {
      left.push_back(std::move(word));
    } else if (word == "--") {
      ended = true;
    } else if (word == "--all-formats") {
      options.all_formats = true;
    } else if (word == "--all-areas") {
      options.all_areas = true;
    } else if (word == "--help") {
      options.help = true;
    } else if (word == "--version") {
      options.version = true;
    } else if (options.unknown.empty()) {
      // Later unknown options are dropped: neither kept here nor left in words.
      options.unknown = word;
    }
  }
  words = std::move(left);
  return options;
}

std::string UnknownOptionText(const std::string& option) {
  return "tunelore: unknown option " + option +
         "\n"
         "Usage: tunelore [--all-formats] LISTING MODE\n"
         "       tunelore --all-areas [--all-formats] MODE\n"
         "       tunelore --help | --version\n";
}

}  // namespace tunelore
