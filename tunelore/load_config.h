#pragma once
#include "tunelore/program.h"

namespace tunelore {

// Reads record 0 of TUNELORE.CFG in the current directory into program.config, or stops.
void LoadConfig(Program& program);

}  // namespace tunelore
