#pragma once
// Whether a file can be a Renegade listing at all, before any record of it is shown: a MOD
// file or a text file would otherwise come out as hundreds of entries of noise.

#include <cstdint>
#include <span>

#include "common/problem.h"

namespace tools {

// Nothing when the bytes can be a listing (none at all included); else why not, a phrase:
// the size fits neither record size, or the first records hold no file names.
common::Problem NotAListing(std::span<const std::uint8_t> bytes);
// The same for a listing of the releases of today, in 124-byte records.
common::Problem NotATodaysListing(std::span<const std::uint8_t> bytes);

}  // namespace tools
