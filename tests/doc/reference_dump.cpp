// Prints the programs' tables of options, settings and exit codes as JSON, for the test that
// holds the manuals to them.

#include <iostream>
#include <span>
#include <string_view>

#include "common/reference.h"

namespace {

// Writes one JSON object to stdout: a "programs" array with each program's name and its four
// tables, then a list of all settings. Json quotes a string, List builds a keyed array of name and
// meaning pairs from it, and main supplies the braces and the commas between members.
void Json(std::string_view text) {
  std::cout << '"';
  for (char c : text) {
    if (c == '"' || c == '\\') std::cout << '\\';
    std::cout << c;
  }
  std::cout << '"';
}

void List(std::string_view key, std::span<const common::ReferenceEntry> entries) {
  Json(key);
  std::cout << ": [";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The separator goes before every entry but the first, so two entries give [["a", "b"], ["c",
    // "d"]] with no trailing comma.
    std::cout << (i ? ", [" : "[");
    Json(entries[i].name);
    std::cout << ", ";
    Json(entries[i].meaning);
    std::cout << "]";
  }
  std::cout << "]";
}

}  // namespace

int main() {
  std::cout << "{\"programs\": [";
  bool first = true;
  for (const common::ProgramReference* program :
       {&common::TuneloreReference(), &common::SetupReference(), &common::DirviewReference()}) {
    std::cout << (first ? "{" : ", {");
    first = false;
    Json("program");
    std::cout << ": ";
    Json(program->program);
    std::cout << ", ";
    List("modes", program->modes);
    std::cout << ", ";
    List("options", program->options);
    std::cout << ", ";
    List("settings", program->settings);
    std::cout << ", ";
    List("exit_codes", program->exit_codes);
    std::cout << "}";
  }
  std::cout << "], ";
  List("all_settings", common::AllSettings());
  std::cout << "}\n";
}
