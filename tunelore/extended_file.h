#pragma once
// The file of the run's extended texts as the description update uses it: EXTENDED.DAT, or
// the area's .EXT file in the releases of today; opened at the first text the run reads or
// writes and kept open to the end of the run (a .EXT file: of its area).

#include <vector>

#include "tunelore/file_area.h"
#include "tunelore/program.h"

namespace tunelore {

// DataPath + "EXTENDED.DAT".
Text ExtendedPath(const Program& program);
// The folder of the listing being walked: listing_dir, else DataPath.
Text ListingDir(const Program& program);
// ListingDir + ListingName.
Text ListingPath(const Program& program);
// The file of the listing's texts: EXTENDED.DAT, or beside the listing its base name + ".EXT".
Text TextsPath(const Program& program);
// The files of an area the run may write: its listing and, in the releases of today, its .EXT
// file (EXTENDED.DAT is one of every run's files).
std::vector<Text> AreaFiles(const Program& program, const FileArea& area);
// Opens the texts' file into program.texts, unless it is open. A file that cannot be opened
// is an orderly stop with a message.
void OpenTexts(Program& program);
// Throws the input/output report for a failed call on the texts' file.
void CheckTexts(const Program& program, dos::DosError error, const char* operation);
// At the end of the run, or of an area whose texts are its own.
void SyncTexts(Program& program);
void CloseTexts(Program& program);

}  // namespace tunelore
