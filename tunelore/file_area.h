#pragma once
// Finds the file area of the listing being processed in Renegade's FBASES.DAT.

#include <vector>

#include "tunelore/program.h"

namespace tunelore {

// Sets AreaDir from the first FileBaseRecord (of program.file_bases's layout) whose
// DirBaseName + ".DIR" equals lookup_key (the upper-cased listing name), and listing_dir to it
// where the area keeps its listing there. A missing FBASES.DAT, or no matching area, is an
// orderly stop with a message.
void FindFileArea(Program& program, const Text& lookup_key);

struct FileArea {
  Text name;          // as the BBS shows it
  Text listing_name;  // DirBaseName + ".DIR"
  Text area_dir;
  Text listing_dir;  // where the listing is: empty for the data path, else area_dir
};

// Every area of FBASES.DAT in file order. A missing FBASES.DAT is an orderly stop with the
// message of FindFileArea.
std::vector<FileArea> ReadFileAreas(Program& program);

// An area's base name that would lead out of the data directory: a path, not a name.
bool LeavesDataDir(const Text& listing_name);

}  // namespace tunelore
