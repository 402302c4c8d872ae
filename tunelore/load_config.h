#pragma once
#include "common/config_record.h"
#include "tunelore/program.h"

namespace tunelore {

// Record 0 of TUNELORE.CFG in the current directory, or an orderly stop that says where it
// was looked for (in full when the console is no terminal).
common::ConfigRecord LoadConfig(Services& services, bool plain_output);

}  // namespace tunelore
