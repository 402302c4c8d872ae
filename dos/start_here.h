#pragma once
// Starting the DOS layer where a program was started: the drive map of TUNELORE_DRIVES (its
// text, from the program's settings) and the process's own working directory.

#include <memory>
#include <string>
#include <string_view>

#include "dos/dos.h"

namespace dos {

struct StartedHere {
  std::unique_ptr<Dos> dos;  // null when the layer could not start
  std::string problem;       // then why, as a sentence without its full stop
};

StartedHere StartHere(std::string_view drive_map);

}  // namespace dos
