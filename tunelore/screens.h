#pragma once
// The driver's two screens of text.

#include "crt/console.h"
#include "tunelore/program.h"

namespace tunelore {

// Writes the eleven usage lines below the cursor and sets colour 7; the program then ends with
// exit code 0.
void ShowUsage(crt::Console& console);
// Returns to StartDir, clears the 79-column window and writes the closing lines.
void Farewell(Program& program);

}  // namespace tunelore
