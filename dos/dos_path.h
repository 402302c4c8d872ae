#pragma once
// A DOS path taken apart: an optional drive letter, whether it starts at the drive's root, and
// its name components ("\" and "/" both separate; empty components collapse).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dos {

struct DosPath {
  std::optional<char> drive;  // "A" to "Z"
  bool rooted = false;
  std::vector<std::string> components;  // as written, "." and ".." included
};

DosPath ParseDosPath(std::string_view path);

}  // namespace dos
