#include "settings/settings.h"

#include <charconv>

#include "renegade/layout_detection.h"

namespace settings {
namespace {

std::optional<std::string_view> Find(const char* const* environment, std::string_view name) {
  for (; environment && *environment; ++environment) {
    const std::string_view entry(*environment);
    if (entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=')
      return entry.substr(name.size() + 1);
  }
  return std::nullopt;
}

// A whole number from 0 to most, digits only.
std::optional<int> ParseWholeNumber(std::string_view text, int most) {
  if (text.empty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > most) return std::nullopt;
  return value;
}

void ReadCount(Settings& settings, std::string_view name, std::optional<std::string_view> text, int most, int& value) {
  if (!text) return;
  if (const std::optional<int> parsed = ParseWholeNumber(*text, most)) {
    value = *parsed;
    return;
  }
  settings.problems.push_back({name, std::string(name) + " must be a whole number from 0 to " + std::to_string(most)});
}

// A whole number above 0.
void ReadLimit(Settings& settings, std::string_view name, std::optional<std::string_view> text, std::uint64_t& value) {
  if (!text) return;
  std::uint64_t parsed = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), parsed);
  if (error != std::errc() || end != text->data() + text->size() || parsed == 0) {
    settings.problems.push_back({name, std::string(name) + " is \"" + std::string(*text) + "\", not a whole number above 0"});
    return;
  }
  value = parsed;
}

}  // namespace

std::optional<std::string> Settings::ProblemOf(std::initializer_list<std::string_view> names) const {
  for (const std::string_view name : names)
    for (const Problem& problem : problems)
      if (problem.name == name) return problem.message;
  return std::nullopt;
}

Settings Read(const char* const* environment) {
  Settings settings;
  const auto text = [&](std::string_view name) { return Find(environment, name); };
  settings.drives = text(kDrives).value_or("");
  if (const auto log = text(kLog)) settings.log = std::string(*log);
  settings.extended_lines = text(renegade::kExtendedLinesSetting).value_or("");
  ReadCount(settings, kBackupGenerations, text(kBackupGenerations), kMostGenerations, settings.backup_generations);
  ReadCount(settings, kReadAhead, text(kReadAhead), kMostReadAhead, settings.read_ahead_window);
  ReadLimit(settings, kArchiveMaxBytes, text(kArchiveMaxBytes), settings.archive_limits.max_bytes);
  ReadLimit(settings, kArchiveMaxEntries, text(kArchiveMaxEntries), settings.archive_limits.max_entries);
  ReadLimit(settings, kArchiveSeconds, text(kArchiveSeconds), settings.archive_seconds);
  settings.term = text(kTerm).value_or("");
  if (const auto path = text(kPath)) settings.path = std::string(*path);
  if (const auto temp = text(kTempFolder); temp && temp->starts_with('/')) settings.temp_folder = std::string(*temp);
  return settings;
}

}  // namespace settings
