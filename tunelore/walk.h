#pragma once
// The walk over one listing: every record shown in the status line, its module found (plain,
// or unpacked from an archive into TempDir) and described, TempDir emptied after each.

#include "tunelore/program.h"

namespace tunelore {

// Walks the area's listing, in the layout of program.layouts.
void WalkListing(Program& program, const FileArea& area);

}  // namespace tunelore
