#pragma once
// A directory text as setup stores it in TUNELORE.CFG, whether typed into the form or given
// to --set: in capitals, "/" written as "\" (DOS takes both; the file keeps DOS's own), and
// ending in a backslash.

#include <string_view>

#include "common/short_text.h"

namespace setup {

common::Text StoredPath(std::string_view typed);

}  // namespace setup
