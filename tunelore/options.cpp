#include "tunelore/options.h"

namespace tunelore {

RunOptions TakeOptions(std::vector<std::string>& words) {
  RunOptions options;
  std::size_t taken = 0;
  for (; taken < words.size(); ++taken) {
    if (words[taken] == "--all-formats")
      options.all_formats = true;
    else if (words[taken] == "--all-areas")
      options.all_areas = true;
    else if (words[taken] == "--help")
      options.help = true;
    else if (words[taken] == "--version")
      options.version = true;
    else
      break;
  }
  words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(taken));
  return options;
}

}  // namespace tunelore
