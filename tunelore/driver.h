#pragma once
// The run order of tunelore.

#include <string>
#include <vector>

#include "tunelore/program.h"

namespace tunelore {

// Runs every step for the command-line words (already split by the DOS rule, at least two:
// main shows the usage text before the DOS layer starts when one is missing). Returns on a
// normal end; orderly stops throw Stop, input/output failures throw dos::IoFailure.
void RunTunelore(Program& program, const std::vector<std::string>& words);

}  // namespace tunelore
