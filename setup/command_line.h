#pragma once
// setup's command line, for scripts and configuration management: --help and --version, which
// read and create nothing, and --show and --set, which work on TUNELORE.CFG without a terminal.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "settings/start_here.h"

namespace setup {

// Runs what the words (the program's arguments, at least one) ask for and returns the exit
// code; start brings up the DOS layer for --show and --set. Input/output failures are
// reported on err and end with their DOS number, as the form's do.
int RunCommandLine(const std::vector<std::string>& words, std::ostream& out, std::ostream& err,
                   const std::function<settings::StartedHere()>& start);

}  // namespace setup
