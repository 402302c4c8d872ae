#pragma once
// DOS 8.3 names for host names. A host name that is a valid 8.3 name shows in capitals; any
// other one (too long, blanks, several dots, characters DOS refuses, or a case variant of a
// name already shown) gets a unique alias in the ABCDEF~1.EXT form. The aliases are a pure
// function of the sorted directory listing, so every run shows the same names.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

// The letters a to z in capitals; every other byte unchanged.
std::string UpperName(std::string_view name);

// True when name is a valid DOS 8.3 name apart from letter case: 1 to 8 characters, optionally
// a dot and 1 to 3 more, none of them a blank, a control character or one of "*+,./:;<=>?[\]|.
bool IsShortName(std::string_view name);

// The DOS name of every host name of one directory, in the same order. sorted_host_names is
// the directory's listing in byte order, without "." and "..".
std::vector<std::string> ShortNames(std::span<const std::string> sorted_host_names);

}  // namespace dos
