#include "dos/dos_path.h"

#include <algorithm>

#include "common/ascii_case.h"

namespace dos {

std::optional<int> DriveIndex(char letter) {
  letter = common::AsciiUpper(letter);
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return std::nullopt;
}

DosPath ParseDosPath(std::string_view path) {
  DosPath parsed;
  if (path.size() >= 2 && path[1] == ':') {
    if (std::optional<int> drive = DriveIndex(path[0])) {
      parsed.drive = static_cast<char>('A' + *drive);
      path.remove_prefix(2);
    }
  }
  auto is_separator = [](char c) { return c == '\\' || c == '/'; };
  parsed.rooted = !path.empty() && is_separator(path.front());
  parsed.components.reserve(
      static_cast<std::size_t>(std::count_if(path.begin(), path.end(), is_separator)) + 1);
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !is_separator(path[i])) continue;
    if (i > start) parsed.components.push_back(path.substr(start, i - start));
    start = i + 1;
  }
  return parsed;
}

}  // namespace dos
