#pragma once
// The working directories under the start directory and the backup of the listings and their
// texts (EXTENDED.DAT, or each area's .EXT file), made before anything is changed.

#include <string_view>
#include <vector>

#include "tunelore/program.h"

namespace tunelore {

// value := StartDir joined with name ("backup" or "temp"), entered, and made first when missing.
void EnterWorkDir(Program& program, std::string_view name, Text& value);
// Copies source to destination with its progress lines (naming the copy shown_as, the name
// it will have), or stops; a missing source whose name was one of two tried names the other,
// also_tried, too.
void CopyDataFile(Program& program, const Text& source, const Text& destination, const Text& shown_as,
                  const Text& also_tried = {});
// The backup step with its screen: the areas' listings, then EXTENDED.DAT; in the releases of
// today each listing and then its .EXT file, made empty first where it is missing, as
// Renegade makes one.
void BackupData(Program& program, const std::vector<FileArea>& areas);

}  // namespace tunelore
