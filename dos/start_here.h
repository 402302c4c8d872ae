#pragma once
// Starting the DOS layer where a program was started: the drive map of TUNELORE_DRIVES (its
// text, from the program's settings) and the process's own working directory.

#include <memory>
#include <string_view>

#include "common/problem.h"
#include "dos/dos.h"

namespace dos {

// The layer, or why it could not start.
using StartedHere = common::OrProblem<std::unique_ptr<Dos>>;
StartedHere StartHere(std::string_view drive_map);

}  // namespace dos
