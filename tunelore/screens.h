#pragma once
// The driver's two screens of text.

#include "crt/console.h"
#include "tunelore/program.h"

namespace tunelore {

// Writes the eleven usage lines below the cursor, sets colour 7 and stops with exit code 0.
[[noreturn]] void ShowUsage(crt::Console& console);
// Returns to StartDir, clears the 79-column window and writes the closing lines.
void Farewell(Program& program);

}  // namespace tunelore
