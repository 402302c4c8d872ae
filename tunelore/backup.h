#pragma once
// The working directories under the start directory and the backup of the listing and
// EXTENDED.DAT, made before anything is changed.

#include <string_view>
#include <vector>

#include "tunelore/program.h"

namespace tunelore {

// value := StartDir + name_part ("\backup" or "\temp"), entered, and made first when missing.
void EnterWorkDir(Program& program, std::string_view name, Text& value);
// Copies DataPath + source_name to destination with its progress lines, or stops.
void CopyDataFile(Program& program, const Text& source_name, const Text& destination);
// The backup step with its screen: the listings named (in DataPath), then EXTENDED.DAT.
void BackupData(Program& program, const std::vector<Text>& listing_names);

}  // namespace tunelore
