#include "dos/short_name.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace dos {
namespace {

bool IsDosNameChar(unsigned char c) {
  if (c <= ' ' || c == 0x7f) return false;
  return std::string_view(R"("*+,./:;<=>?[\]|)").find(static_cast<char>(c)) ==
         std::string_view::npos;
}

// A name part for an alias: capitals, blanks and dots dropped, refused characters as "_".
std::string AliasPart(std::string_view part, std::size_t max) {
  std::string out;
  for (char c : part) {
    if (out.size() == max) break;
    unsigned char u = static_cast<unsigned char>(c);
    if (u == ' ' || u == '.') continue;
    out += IsDosNameChar(u) ? c : '_';
  }
  return UpperName(out);
}

struct AliasStem {
  std::string base;  // up to 6 characters
  std::string ext;   // up to 3 characters, may be empty
};

AliasStem Stem(std::string_view name) {
  std::size_t first = name.find_first_not_of('.');
  std::string_view rest = first == std::string_view::npos ? std::string_view() : name.substr(first);
  std::size_t dot = rest.rfind('.');
  std::string_view base = dot == std::string_view::npos ? rest : rest.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
  AliasStem stem{AliasPart(base, 6), AliasPart(ext, 3)};
  if (stem.base.empty()) stem.base = "_";
  return stem;
}

std::string Alias(const AliasStem& stem, unsigned number) {
  std::string tail = "~" + std::to_string(number);
  std::string name = stem.base.substr(0, 8 - tail.size()) + tail;
  if (!stem.ext.empty()) name += "." + stem.ext;
  return name;
}

}  // namespace

std::string UpperName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool IsShortName(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  for (std::string_view part : {base, ext}) {
    for (char c : part) {
      if (!IsDosNameChar(static_cast<unsigned char>(c))) return false;
    }
  }
  return true;
}

std::vector<std::string> ShortNames(std::span<const std::string> sorted_host_names) {
  std::vector<std::string> dos_names(sorted_host_names.size());
  // No alias may look like a host name, so typing a host name in capitals never reaches a
  // different file through an alias.
  std::unordered_set<std::string> taken;
  for (const std::string& name : sorted_host_names) taken.insert(UpperName(name));

  std::unordered_set<std::string> shown;
  for (std::size_t i = 0; i < sorted_host_names.size(); ++i) {
    if (!IsShortName(sorted_host_names[i])) continue;
    std::string upper = UpperName(sorted_host_names[i]);
    if (shown.insert(upper).second) dos_names[i] = std::move(upper);
  }

  // The next number to try for each stem keeps a run of similar long names linear.
  std::unordered_map<std::string, unsigned> next_number;
  for (std::size_t i = 0; i < sorted_host_names.size(); ++i) {
    if (!dos_names[i].empty()) continue;
    AliasStem stem = Stem(sorted_host_names[i]);
    unsigned& number = next_number[stem.base + "." + stem.ext];
    std::string alias;
    do {
      alias = Alias(stem, ++number);
    } while (taken.count(alias) || shown.count(alias));
    shown.insert(alias);
    dos_names[i] = std::move(alias);
  }
  return dos_names;
}

}  // namespace dos
