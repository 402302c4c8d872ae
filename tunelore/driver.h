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

// --all-areas: the walk for every area of FBASES.DAT in file order whose listing exists, with
// one backup of all of them and EXTENDED.DAT before the first change, one lock and one
// farewell. words[0] is the process mode. An orderly stop within an area ends that area's
// walk and the run goes on with the next; the run then ends with the worst such stop.
void RunAllAreas(Program& program, const std::vector<std::string>& words);

}  // namespace tunelore
