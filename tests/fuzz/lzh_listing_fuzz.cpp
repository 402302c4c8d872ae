// Any bytes as a LZH archive: the listing reader stays within them, and what it lists is
// checked as the adapter checks it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "archivers/archive_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const archivers::Listing listing = archivers::ListLzh(std::span<const std::uint8_t>(data, size));
  for (const archivers::ArchiveEntry& entry : listing.entries) archivers::UnsafeReason(entry);
  return 0;
}
