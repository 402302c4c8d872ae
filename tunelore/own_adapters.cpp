/*
 * Builds the host paths of the three adapters, first in the program's own folder, then in
 * ../lib/tunelore relative to it, without checking that the files exist.
 */
#include "tunelore/own_adapters.h"

#include "host/file_tree.h"
#include "host/serving.h"

namespace tunelore {

std::vector<std::string> OwnAdapters() {
  const std::string folder = host::OwnProgramFolder();
  std::vector<std::string> adapters;
  if (folder.empty()) return adapters;
  for (const std::string& place : {folder, host::JoinHostPath(folder, "../lib/tunelore")})
    for (const char* name : {"PKUNZIP.EXE", "ARJ.EXE", "LHARC.EXE"}) adapters.push_back(host::JoinHostPath(place, name));
  return adapters;
}

}  // namespace tunelore
