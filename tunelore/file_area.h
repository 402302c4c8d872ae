#pragma once
// Finds the file areas of Renegade's FBASES.DAT.

#include <optional>
#include <vector>

#include "tunelore/program.h"

namespace tunelore {

// The first area of FBASES.DAT (of program.file_bases's layout) whose DirBaseName + ".DIR"
// equals lookup_key (the upper-cased listing name); its listing_dir is its folder where it
// keeps its listing there. A missing FBASES.DAT, or no matching area, is an orderly stop with
// a message.
FileArea FindFileArea(Program& program, const Text& lookup_key);

// The first area whose DirBaseName + ".DIR" equals lookup_key, where it keeps its listing in
// its own folder (fbdirdlpath in 237-byte records); nothing without FBASES.DAT, without such an
// area, or where the listing is in the data path.
std::optional<FileArea> AreaWithListingInAreaDir(Program& program, const Text& lookup_key);

// Every area of FBASES.DAT in file order. A missing FBASES.DAT is an orderly stop with the
// message of FindFileArea.
std::vector<FileArea> ReadFileAreas(Program& program);

// An area's base name that would lead out of the data directory: a path, not a name.
bool LeavesDataDir(const Text& listing_name);

}  // namespace tunelore
