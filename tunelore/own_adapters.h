#pragma once
// The archiver adapters installed with this tunelore: beside it in the build tree, in
// ../lib/tunelore/ once installed.

#include <string>
#include <vector>

namespace tunelore {

// Their host paths, where they may be: PKUNZIP.EXE, ARJ.EXE and LHARC.EXE in each place;
// empty when tunelore's own folder cannot be told.
std::vector<std::string> OwnAdapters();

}  // namespace tunelore
