#pragma once
// Archives written byte by byte, with entries the real tools would never make: absolute
// paths, ".." components, links. Every entry is stored (not packed), with right CRCs, so the
// real archivers read them as the archive says.

#include <string>
#include <vector>

namespace archivers_test {

struct CraftedEntry {
  std::string name;  // stored path, "/" as separator
  std::string data;  // contents; for a symbolic link its target
  bool symlink = false;
};

std::string CraftZip(const std::vector<CraftedEntry>& entries);
// Made on Unix, so "/" separates directories as arj stores it.
std::string CraftArj(const std::vector<CraftedEntry>& entries);
// Level 1 headers; the directory goes into its extended header, a link is a "-lhd-" entry
// "name|target" with a link mode, as LHa for Unix writes it.
std::string CraftLzh(const std::vector<CraftedEntry>& entries);

}  // namespace archivers_test
