/*
 * Turns an array of NAME=VALUE strings into a Settings whose members start at their defaults. Read
 * looks each name up with Find; the Read... helpers then store a checked value or keep the default
 * and file a message in problems under the setting's name, while the plain texts are taken without
 * a message. A bad value stops nothing here: callers ask ProblemOf about the names they depend on.
 * ArchiveLimitWords goes the other way, writing limits as entries that Read can take again.
 */
#include "settings/settings.h"

#include "common/ascii_case.h"
#include "common/whole_number.h"
#include "dos/dos_path.h"

namespace settings {
namespace {

// The first entry with the name wins, and the view returned points into the environment's own
// text. The size test keeps entry[name.size()] in range, and the '=' test keeps PATH from matching
// "PATHS=x". "PATH=" gives an empty view, which callers can tell from the nullopt of an absent
// name.
std::optional<std::string_view> Find(const char* const* environment, std::string_view name) {
  for (; environment && *environment; ++environment) {
    const std::string_view entry(*environment);
    if (entry.size() > name.size() && entry.substr(0, name.size()) == name && entry[name.size()] == '=')
      return entry.substr(name.size() + 1);
  }
  return std::nullopt;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// Letters mapped the way DOSBox's mount does: "C=/home/sysop/dos;D=/srv/cdrom"; an empty
// value keeps the default.
std::optional<dos::DriveMap> ParseDrives(std::string_view mapping) {
  if (Trim(mapping).empty()) return dos::DriveMap::Default();
  dos::DriveMap map;
  while (!mapping.empty()) {
    const std::size_t end = mapping.find(';');
    const std::string_view item = Trim(mapping.substr(0, end));
    // Stepping past the item before it is checked lets the continue below skip empty items and
    // still reach the end: "C=/a;;D=/b;" gives two drives.
    mapping = end == std::string_view::npos ? std::string_view() : mapping.substr(end + 1);
    if (item.empty()) continue;
    // The first = divides, so a folder's name may hold another.
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view letter = Trim(item.substr(0, equals));
    const std::string_view folder = Trim(item.substr(equals + 1));
    if (letter.size() != 1 || !dos::DriveIndex(letter[0]) || folder.empty()) return std::nullopt;
    map.Map(letter[0], std::string(folder));
  }
  return map;
}

void ReadDrives(Settings& settings, std::optional<std::string_view> text) {
  if (!text) return;
  // The map is taken whole or not at all: one bad item leaves the default map in place.
  if (std::optional<dos::DriveMap> map = ParseDrives(*text)) {
    settings.drives = std::move(*map);
    return;
  }
  settings.problems[kDrives] = std::string(kDrives) + " is not a valid drive map";
}

void ReadLog(Settings& settings, std::optional<std::string_view> text) {
  if (!text || text->empty()) return;
  if (common::SameLetters(*text, "off")) {
    settings.log.reset();
    return;
  }
  settings.log = std::string(*text);
}

// An empty value counts as not set.
void ReadExtendedLines(Settings& settings, std::optional<std::string_view> text) {
  if (!text || text->empty()) return;
  if (*text == "4" || *text == "9") {
    settings.extended_lines = (*text)[0] - '0';
    return;
  }
  settings.problems[kExtendedLines] =
      std::string(kExtendedLines) + " is \"" + std::string(*text) + "\", where it may be 4 or 9";
}

// A whole number from 0 to most.
void ReadCount(Settings& settings, std::string_view name, std::optional<std::string_view> text, int most, int& value) {
  if (!text) return;
  // The bound is checked in 64 bits, before the cast: 4294967297 would narrow to 1 and pass.
  if (const std::optional<std::uint64_t> parsed = common::WholeNumber(*text);
      parsed && *parsed <= static_cast<std::uint64_t>(most)) {
    value = static_cast<int>(*parsed);
    return;
  }
  // The key in problems is a view, so name must outlive settings; Read passes constants.
  settings.problems[name] = std::string(name) + " must be a whole number from 0 to " + std::to_string(most);
}

// A whole number above 0.
void ReadLimit(Settings& settings, std::string_view name, std::optional<std::string_view> text, std::uint64_t& value) {
  if (!text) return;
  if (const std::optional<std::uint64_t> parsed = common::WholeNumber(*text); parsed && *parsed > 0) {
    value = *parsed;
    return;
  }
  settings.problems[name] = std::string(name) + " is \"" + std::string(*text) + "\", not a whole number above 0";
}

}  // namespace

// The caller's order decides which problem is returned, not the map's alphabetical one.
common::Problem Settings::ProblemOf(std::initializer_list<std::string_view> names) const {
  for (const std::string_view name : names)
    if (const auto found = problems.find(name); found != problems.end()) return found->second;
  return std::nullopt;
}

Settings Read(const char* const* environment) {
  Settings settings;
  const auto text = [&](std::string_view name) { return Find(environment, name); };
  ReadDrives(settings, text(kDrives));
  ReadLog(settings, text(kLog));
  ReadExtendedLines(settings, text(kExtendedLines));
  ReadCount(settings, kBackupGenerations, text(kBackupGenerations), kMostGenerations, settings.backup_generations);
  ReadCount(settings, kReadAhead, text(kReadAhead), kMostReadAhead, settings.read_ahead_window);
  ReadLimit(settings, kArchiveMaxBytes, text(kArchiveMaxBytes), settings.archive_limits.max_bytes);
  ReadLimit(settings, kArchiveMaxEntries, text(kArchiveMaxEntries), settings.archive_limits.max_entries);
  ReadLimit(settings, kArchiveSeconds, text(kArchiveSeconds), settings.archive_seconds);
  settings.term = text(kTerm).value_or("");
  if (const auto path = text(kPath)) settings.path = std::string(*path);
  settings.song_lengths = text(kSongLengths).value_or("");
  // A relative or empty TMPDIR leaves /tmp in place and files no problem.
  if (const auto temp = text(kTempFolder); temp && temp->starts_with('/')) settings.temp_folder = std::string(*temp);
  return settings;
}

// With the default limits the words end in =268435456 (256 shifted left by 20) and =10000.
std::vector<std::string> ArchiveLimitWords(const ArchiveLimits& limits) {
  return {std::string(kArchiveMaxBytes) + "=" + std::to_string(limits.max_bytes),
          std::string(kArchiveMaxEntries) + "=" + std::to_string(limits.max_entries)};
}

}  // namespace settings
