/*
 * Builds the refusal message from the archive's name and the configured limit it exceeded;
 * anything but kEntries is worded as the byte limit.
 */
#include "archivers/over_limit.h"

namespace archivers {

std::string OverLimit(std::string_view archive, Limit limit, const settings::ArchiveLimits& limits) {
  const std::string refused = std::string(archive) + ": refused, it ";
  if (limit == Limit::kEntries) return refused + "holds more than " + std::to_string(limits.max_entries) + " entries";
  return refused + "unpacks to more than " + std::to_string(limits.max_bytes) + " bytes";
}

}  // namespace archivers
