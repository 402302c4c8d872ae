#pragma once
// DOS wildcard patterns ("*.*", "*.MOD", "SONG?.ZIP") matched against DOS 8.3 names.

#include <string_view>

namespace dos {

// As DOS matches: the pattern and the name are each laid out as an 8-character name and a
// 3-character extension padded with blanks; "*" fills the rest of its field with "?", and "?"
// matches any character, a padding blank too. Letter case does not count. So "*.*" matches
// every name, "*" only names without an extension, "SONG?.ZIP" both SONG.ZIP and SONG1.ZIP.
bool MatchesWildcard(std::string_view pattern, std::string_view dos_name);

bool HasWildcard(std::string_view name);

}  // namespace dos
