#include "dos/short_name.h"

#include <array>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "common/ascii_case.h"

namespace dos {
namespace {

// Every byte a DOS name may hold: no blank, no control character, none of "*+,./:;<=>?[\]|.
constexpr std::array<bool, 256> kDosNameChars = [] {
  std::array<bool, 256> chars{};
  for (int c = ' ' + 1; c < 256; ++c) chars[c] = c != 0x7f;
  for (char c : std::string_view(R"("*+,./:;<=>?[\]|)")) {
    chars[static_cast<unsigned char>(c)] = false;
  }
  return chars;
}();

bool IsDosNameChar(unsigned char c) { return kDosNameChars[c]; }

// A name part for an alias: capitals, blanks and dots dropped, refused characters as "_".
std::string AliasPart(std::string_view part, std::size_t max) {
  std::string out;
  for (char c : part) {
    if (out.size() == max) break;
    unsigned char u = static_cast<unsigned char>(c);
    if (u == ' ' || u == '.') continue;
    out += IsDosNameChar(u) ? c : '_';
  }
  return common::AsciiUpper(out);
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
  if (stem.base.empty()) stem.base.assign(1, '_');
  return stem;
}

std::string Alias(const AliasStem& stem, unsigned number) {
  const std::string digits = std::to_string(number);
  std::string name(stem.base, 0, 8 - 1 - digits.size());
  name += '~';
  name += digits;
  if (!stem.ext.empty()) {
    name += '.';
    name += stem.ext;
  }
  return name;
}

}  // namespace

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

namespace {

constexpr std::uint32_t kShared = 0x8000'0000;


std::uint64_t CapitalsHash(std::string_view name) {
  std::uint64_t hash = 14695981039346656037u;  // FNV-1a
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(common::AsciiUpper(c))) * 1099511628211u;
  return hash ^ (hash >> 32);
}

}  // namespace

UpperIndex::UpperIndex(std::span<const std::string> sorted_host_names) {
  if (sorted_host_names.empty()) return;
  std::size_t size = 16;
  while (size < 2 * sorted_host_names.size()) size *= 2;
  slots_.assign(size, 0);
  later_holder_.assign(sorted_host_names.size(), false);
  const std::size_t mask = size - 1;
  for (std::size_t i = 0; i < sorted_host_names.size(); ++i) {
    for (std::size_t slot = CapitalsHash(sorted_host_names[i]) & mask;; slot = (slot + 1) & mask) {
      std::uint32_t& held = slots_[slot];
      if (held == 0) {
        held = static_cast<std::uint32_t>(i + 1);
        break;
      }
      if (common::SameLetters(sorted_host_names[(held & ~kShared) - 1], sorted_host_names[i])) {
        held |= kShared;  // the first holder keeps the slot
        later_holder_[i] = true;
        break;
      }
    }
  }
}

std::optional<UpperIndex::Holder> UpperIndex::Find(std::span<const std::string> sorted_host_names,
                                                   std::string_view name) const {
  if (slots_.empty()) return std::nullopt;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = CapitalsHash(name) & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t held = slots_[slot];
    if (held == 0) return std::nullopt;
    const std::size_t index = (held & ~kShared) - 1;
    if (common::SameLetters(sorted_host_names[index], name)) return Holder{index, (held & kShared) != 0};
  }
}

std::vector<std::string> ShortNames(std::span<const std::string> sorted_host_names) {
  return ShortNames(sorted_host_names, UpperIndex(sorted_host_names));
}

std::vector<std::string> ShortNames(std::span<const std::string> sorted_host_names,
                                    const UpperIndex& index) {
  std::vector<std::string> dos_names(sorted_host_names.size());
  // A valid name shows in capitals when it is the first with them in byte order (names with
  // the same capitals are all valid or all not).
  for (std::size_t i = 0; i < sorted_host_names.size(); ++i) {
    if (IsShortName(sorted_host_names[i]) && index.FirstWithItsCapitals(i)) {
      dos_names[i] = common::AsciiUpper(sorted_host_names[i]);
    }
  }

  // No alias may look like a host name, so typing a host name in capitals never reaches a
  // different file through an alias. The next number to try for each stem keeps a run of
  // similar long names linear.
  std::unordered_set<std::string> aliases;
  std::unordered_map<std::string, unsigned> next_number;
  for (std::size_t i = 0; i < sorted_host_names.size(); ++i) {
    if (!dos_names[i].empty()) continue;
    AliasStem stem = Stem(sorted_host_names[i]);
    std::string stem_key = stem.base;
    stem_key += '.';
    stem_key += stem.ext;
    unsigned& number = next_number[stem_key];
    std::string alias;
    do {
      alias = Alias(stem, ++number);
    } while (index.Find(sorted_host_names, alias) || aliases.count(alias));
    aliases.insert(alias);
    dos_names[i] = std::move(alias);
  }
  return dos_names;
}

}  // namespace dos
