#pragma once
// The folders a run works in, checked before its backup: a temp that is a link must lead to
// a folder of its own, and the log must lie in none of the folders the run writes in.

#include "tunelore/program.h"

namespace tunelore {

// Stops the run (exit code 1, nothing changed) when temp is a symbolic link to the data
// directory, an area's folder, the start directory or backup, or to a folder above or below
// one of them; or when the log lies in backup, temp, the data directory or an area's folder.
void CheckWorkFolders(Program& program);

}  // namespace tunelore
