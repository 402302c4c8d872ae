#pragma once
// The DOS command line split into words.

#include <string>
#include <string_view>
#include <vector>

namespace dos {

// DOS's words: every character of code 32 or less separates words; there is no quoting.
std::vector<std::string> SplitWords(std::string_view line);
// The program's arguments joined with blanks and split again by the DOS rule, so a quoted
// argument holding a blank is two words, as it was under DOS.
std::vector<std::string> CommandWords(int argc, const char* const* argv);

}  // namespace dos
