#pragma once
// tunelore --describe FILE... and tunelore --files-bbs FOLDER: no TUNELORE.CFG, listing,
// data directory, terminal or log; nothing is written but a scratch folder of the run's own,
// removed at its end, so that any number may run at once.

#include <ostream>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "tunelore/options.h"

namespace tunelore {

// The descriptions go to out, every file not described is one line on err; the exit code.
// envp: the program's environment, as main is given it, for the unpacker.
int RunDescribe(const RunOptions& options, const std::vector<std::string>& words, const settings::Settings& from_environment,
                const char* const* envp, std::ostream& out, std::ostream& err);

}  // namespace tunelore
