// Any bytes as a stored name: a name the check lets through stays below the directory it is
// unpacked into, by the host's own reading of the path ("/" and "\" both separating, as
// archives made on DOS use the second).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "archivers/archive_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string name(reinterpret_cast<const char*>(data), size);
  if (archivers::UnsafeReason({name, archivers::EntryKind::kFile, 0})) return 0;
  for (char& c : name)
    if (c == '\\') c = '/';
  // A drive letter would make the path absolute on DOS.
  if (name.size() >= 2 && name[1] == ':') std::abort();
  const std::filesystem::path root = "/target";
  const std::string joined = (root / name).lexically_normal().string();
  if (joined != "/target" && joined.rfind("/target/", 0) != 0) std::abort();
  return 0;
}
