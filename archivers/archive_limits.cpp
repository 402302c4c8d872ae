/*
 * Builds the archive limits from two environment variables, starting from the defaults in
 * ArchiveLimits; the first malformed value ends the reading with a message instead of falling
 * back.
 */
#include "archivers/archive_limits.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace archivers {
namespace {

bool ReadSetting(const char* name, std::uint64_t& value, std::string& problem) {
  const char* text = std::getenv(name);
  if (text == nullptr) return true;
  const std::string_view view(text);
  std::uint64_t parsed = 0;
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), parsed);
  // from_chars stops quietly at the first non-digit, so "10k" parses as 10 and only the end check
  // rejects it; empty, negative or overflowing text sets error.
  if (error != std::errc() || end != view.data() + view.size() || parsed == 0) {
    problem = std::string(name) + " is \"" + std::string(view) + "\", not a whole number above 0";
    return false;
  }
  value = parsed;
  return true;
}

}  // namespace

std::optional<ArchiveLimits> LimitsFromEnvironment(std::string& problem) {
  ArchiveLimits limits;
  if (!ReadSetting("TUNELORE_ARCHIVE_MAX_BYTES", limits.max_bytes, problem) ||
      !ReadSetting("TUNELORE_ARCHIVE_MAX_ENTRIES", limits.max_entries, problem))
    return std::nullopt;
  return limits;
}

}  // namespace archivers
