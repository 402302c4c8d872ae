/*
 * Lays the pattern and the name out as the same eleven blank-padded characters and compares them
 * place by place, so a match needs no backtracking.
 */
#include "dos/wildcard.h"

#include <algorithm>
#include <array>

#include "common/ascii_case.h"

namespace dos {
namespace {

using Fields = std::array<char, 11>;

void Fill(std::string_view part, char* field, std::size_t size) {
  for (std::size_t i = 0; i < size && i < part.size(); ++i) {
    if (part[i] == '*') {
      for (std::size_t j = i; j < size; ++j) field[j] = '?';
      return;
    }
    field[i] = common::AsciiUpper(part[i]);
  }
}

Fields Layout(std::string_view name) {
  Fields fields;
  fields.fill(' ');
  std::size_t dot = name.find('.');
  // The first dot splits, and long parts are cut: "LONGFILENAME.TEXT" becomes "LONGFILE" and
  // "TEX".
  Fill(name.substr(0, dot), fields.data(), 8);
  if (dot != std::string_view::npos) Fill(name.substr(dot + 1), fields.data() + 8, 3);
  return fields;
}

}  // namespace

bool MatchesWildcard(std::string_view pattern, std::string_view dos_name) {
  Fields want = Layout(pattern);
  Fields have = Layout(dos_name);
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i] != '?' && want[i] != have[i]) return false;
  }
  return true;
}

bool HasWildcard(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return c == '*' || c == '?'; });
}

}  // namespace dos
