#pragma once
// A DOS path taken apart, once, for every caller: an optional drive letter, whether it starts
// at the drive's root, and its name components ("\\" and "/" both separate; empty components
// collapse).

#include <optional>
#include <string_view>
#include <vector>

namespace dos {

// The drive a letter names, A: as 0, in either case; nothing for any other character.
std::optional<int> DriveIndex(char letter);

struct DosPath {
  std::optional<char> drive;  // "A" to "Z"
  bool rooted = false;
  std::vector<std::string_view> components;  // into the text parsed, "." and ".." included
};

// The result points into path, which must outlive it.
DosPath ParseDosPath(std::string_view path);

}  // namespace dos
