#pragma once
// The file of the run's extended texts as the description update uses it: EXTENDED.DAT, or
// the area's .EXT file in the releases of today; opened at the first text the run reads or
// writes and kept open to the end of the run (a .EXT file: of its area).

#include <vector>

#include "tunelore/program.h"

namespace tunelore {

// The file of the area's texts: EXTENDED.DAT, or in the releases of today its .EXT file.
Text TextsPath(const Program& program, const FileArea& area);
// The files of an area the run may write: its listing and, in the releases of today, its .EXT
// file (EXTENDED.DAT is one of every run's files).
std::vector<Text> AreaFiles(const Program& program, const FileArea& area);
// Opens the area's texts' file into program.texts, unless it is open. A file that cannot be
// opened is an orderly stop with a message.
void OpenTexts(Program& program, const FileArea& area);
// Throws the input/output report for a failed call on the area's texts' file.
void CheckTexts(const Program& program, const FileArea& area, dos::DosError error, const char* operation);
// At the end of the run, or of an area whose texts are its own; nothing when they are not open.
void SyncTexts(Program& program, const FileArea& area);
void CloseTexts(Program& program, const FileArea& area);

}  // namespace tunelore
