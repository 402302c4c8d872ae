#pragma once
// The one wording of an archive refused for a limit, whichever step finds it over.

#include <string>
#include <string_view>

#include "settings/settings.h"

namespace archivers {

enum class Limit { kEntries, kBytes };

// "SONG.ZIP: refused, it holds more than 10000 entries", "...: refused, it unpacks to more
// than 268435456 bytes".
std::string OverLimit(std::string_view archive, Limit limit, const settings::ArchiveLimits& limits);

}  // namespace archivers
