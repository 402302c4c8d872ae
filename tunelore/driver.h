#pragma once
// The run order of tunelore.

#include <string>

#include "tunelore/program.h"

namespace tunelore {

// Runs every step for the listing named by word 1 of the command line (main has read the
// settings, the process mode of word 2 among them). Returns the exit code of a run that walked
// to its end (0, or kArchiveFailureCode); orderly stops throw Stop, input/output failures
// throw dos::IoFailure.
int RunTunelore(Program& program, const std::string& listing_word);

// --all-areas: the walk for every area of FBASES.DAT in file order whose listing exists, with
// one backup of all of them and EXTENDED.DAT before the first change, one lock and one
// farewell. An orderly stop within an area ends that area's
// walk and the run goes on with the next; the run then returns the worst such stop's exit
// code, or kArchiveFailureCode above it.
int RunAllAreas(Program& program);

}  // namespace tunelore
