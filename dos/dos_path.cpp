#include "dos/dos_path.h"

namespace dos {

DosPath ParseDosPath(std::string_view path) {
  DosPath parsed;
  if (path.size() >= 2 && path[1] == ':') {
    char letter = path[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    if (letter >= 'A' && letter <= 'Z') {
      parsed.drive = letter;
      path.remove_prefix(2);
    }
  }
  auto is_separator = [](char c) { return c == '\\' || c == '/'; };
  parsed.rooted = !path.empty() && is_separator(path.front());
  std::string component;
  for (char c : path) {
    if (!is_separator(c)) {
      component += c;
    } else if (!component.empty()) {
      parsed.components.push_back(std::move(component));
      component.clear();
    }
  }
  if (!component.empty()) parsed.components.push_back(std::move(component));
  return parsed;
}

}  // namespace dos
