#pragma once
// The options that may stand before the two words of tunelore's command line.

#include <string>
#include <vector>

namespace tunelore {

struct RunOptions {
  bool all_formats = false;  // --all-formats
  bool all_areas = false;    // --all-areas: every area of FBASES.DAT; the one word is the mode
  bool help = false;         // --help
  bool version = false;      // --version
};

// Takes the options off the front of words, leaving the listing name and the process mode.
// A word that is no option ends them: it is the listing name, as always.
RunOptions TakeOptions(std::vector<std::string>& words);

}  // namespace tunelore
