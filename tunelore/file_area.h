#pragma once
// Finds the file area of the listing being processed in Renegade's FBASES.DAT.

#include "tunelore/program.h"

namespace tunelore {

// Sets AreaDir from the first FileBaseRecord whose DirBaseName + ".DIR" equals lookup_key
// (the upper-cased listing name). A missing FBASES.DAT, or no matching area, is an orderly
// stop with a message.
void FindFileArea(Program& program, const Text& lookup_key);

}  // namespace tunelore
