/*
 * Sorts the command line into flags and plain words, then words the refusal for an unknown option
 * or a surplus word. TakeOptions fills everything in one pass, and RefusedCommandLineText puts a
 * refusal in front of the synopsis.
 */
#include "tunelore/options.h"

namespace tunelore {

RunOptions TakeOptions(std::vector<std::string>& words) {
  RunOptions options;
  std::vector<std::string> left;
  bool ended = false;
  for (std::string& word : words) {
    // A second "--" is kept as a plain word, and so is a word with a single dash, such as "-1".
    if (ended || !word.starts_with("--")) {
      left.push_back(std::move(word));
    } else if (word == "--") {
      ended = true;
    } else if (word == "--all-formats") {
      options.all_formats = true;
    } else if (word == "--all-areas") {
      options.all_areas = true;
    } else if (word == "--describe" || word == "--describe=short") {
      // The last form given wins: "--describe=long --describe" ends as the short one.
      options.describe = true;
      options.describe_long = false;
    } else if (word == "--describe=long") {
      options.describe = true;
      options.describe_long = true;
    } else if (word == "--files-bbs") {
      options.files_bbs = true;
    } else if (word == "--help") {
      options.help = true;
    } else if (word == "--version") {
      options.version = true;
    } else if (options.unknown.empty()) {
      options.unknown = word;
    }
  }
  words = std::move(left);
  // Judged only now, since the count of plain words is right once the options are out; an unknown
  // option is reported ahead of a surplus word.
  if (!options.unknown.empty()) {
    options.refused = "unknown option " + options.unknown;
  } else if (options.all_areas && words.size() > 1) {
    // tunelore --all-areas MUSIC 2 would read MUSIC as the mode and change nothing.
    options.refused = "--all-areas walks every area and takes the mode alone, not " + words[0] + " " + words[1];
  }
  return options;
}

std::string UsageText() {
  return "Usage: tunelore [--all-formats] LISTING MODE\n"
         "       tunelore --all-areas [--all-formats] MODE\n"
         "       tunelore --describe[=short|=long] [--all-formats] FILE...\n"
         "       tunelore --files-bbs [--describe=long] [--all-formats] FOLDER\n"
         "       tunelore --help | --version\n";
}

std::string RefusedCommandLineText(const std::string& refused) { return "tunelore: " + refused + "\n" + UsageText(); }

}  // namespace tunelore
