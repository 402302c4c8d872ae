#pragma once
// Starting the DOS layer where a program was started: the drive map of the settings and the
// process's own working directory.

#include <memory>

#include "common/problem.h"
#include "dos/dos.h"
#include "settings/settings.h"

namespace settings {

// The layer, or why it could not start: a drive setting that is not valid among them.
using StartedHere = common::OrProblem<std::unique_ptr<dos::Dos>>;
StartedHere StartHere(const Settings& settings);

}  // namespace settings
