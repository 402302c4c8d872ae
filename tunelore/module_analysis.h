#pragma once
// Opens a module file and takes its header apart for the description.

#include "dos/file.h"
#include "tunelore/program.h"

namespace tunelore {

// Cleans module_path (CleanName), adds ".MOD" when it does not end in "MOD", opens that file
// into module_file and reads its first 1087 bytes (bytes behind a shorter file count as zero).
// Fills program.mod_summary and returns its SummaryLine; module_file is left open. A file
// that cannot be opened is an orderly stop with a message.
Text AnalyseModule(Program& program, const Text& module_path, dos::File& module_file);

}  // namespace tunelore
