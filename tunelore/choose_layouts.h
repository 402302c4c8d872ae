#pragma once
// The run's choice of record layouts, before anything is written: files that fit no layout,
// or contradict each other, stop the run before its backup.

#include <vector>

#include "tunelore/program.h"

namespace tunelore {

// The run's step: reads the listing and EXTENDED.DAT, and gives program.dir_record and
// program.extended_record their layouts; files that fit no layout are an orderly stop with a
// message. A file that cannot be opened is left to the backup, which says so.
void ChooseLayouts(Program& program);
// ChooseLayouts for each listing in turn, which must all agree on EXTENDED.DAT's layout, since
// they share the file; a listing that holds no record has no say. Two that disagree are an
// orderly stop with a message too. Leaves program.listing_name at the last listing.
void ChooseSharedLayouts(Program& program, const std::vector<Text>& listing_names);

}  // namespace tunelore
