#pragma once
// Starting the DOS layer where a program was started: the drive map of TUNELORE_DRIVES and
// the process's own working directory.

#include <memory>
#include <string>

#include "dos/dos.h"

namespace dos {

struct StartedHere {
  std::unique_ptr<Dos> dos;  // null when the layer could not start
  std::string problem;       // then why, as a sentence without its full stop
};

StartedHere StartHere();

}  // namespace dos
