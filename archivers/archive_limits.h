#pragma once
// How much one archive may unpack to: bytes in all and entries, each a setting. The limits
// are checked against what the headers declare before anything is written, and again
// against what arrives, since declared sizes can lie.

#include <cstdint>
#include <optional>
#include <string>

namespace archivers {

struct ArchiveLimits {
  std::uint64_t max_bytes = 256ull << 20;
  std::uint64_t max_entries = 10000;
};

// The limits from TUNELORE_ARCHIVE_MAX_BYTES and TUNELORE_ARCHIVE_MAX_ENTRIES (a whole
// number above 0 each; unset: the defaults), or nothing with problem set.
std::optional<ArchiveLimits> LimitsFromEnvironment(std::string& problem);

}  // namespace archivers
