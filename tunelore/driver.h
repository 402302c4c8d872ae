#pragma once
// The run order of tunelore.

#include <string>

#include "tunelore/program.h"

namespace tunelore {

// Runs every step for the listing named by word 1 of the command line (main has read the
// settings, the process mode of word 2 among them). Returns on a normal end; orderly stops
// throw Stop, input/output failures throw dos::IoFailure.
void RunTunelore(Program& program, const std::string& listing_word);

// --all-areas: the walk for every area of FBASES.DAT in file order whose listing exists, with
// one backup of all of them and EXTENDED.DAT before the first change, one lock and one
// farewell. An orderly stop within an area ends that area's
// walk and the run goes on with the next; the run then ends with the worst such stop.
void RunAllAreas(Program& program);

}  // namespace tunelore
