#pragma once
// The options of tunelore's command line: words starting with "--", before the listing word
// or after it; "--" ends them, so that a later word may start with "--" too.

#include <string>
#include <vector>

namespace tunelore {

struct RunOptions {
  bool all_formats = false;  // --all-formats
  bool all_areas = false;    // --all-areas: every area of FBASES.DAT; the one word is the mode
  bool describe = false;     // --describe: the words are files, each described on its own
  bool describe_long = false;  // --describe=long: mode 4's labelled lines, not the summary line
  bool files_bbs = false;    // --files-bbs: the one word is a folder, described as a FILES.BBS list
  bool help = false;         // --help
  bool version = false;      // --version
  std::string unknown;       // the first word that looks like an option and is none, or ""
  // What is wrong with the command line, in one line: the unknown option, or a listing
  // given to --all-areas, which takes the mode alone; "" when nothing is.
  std::string refused;
};

// Takes the options out of words, leaving the listing name and the process mode in order.
RunOptions TakeOptions(std::vector<std::string>& words);

// The synopsis, one line per way of starting tunelore.
std::string UsageText();
// What tunelore says on standard error for a refused command line: one line and the synopsis.
std::string RefusedCommandLineText(const std::string& refused);

}  // namespace tunelore
