#pragma once
// Which record layouts a BBS's listing and EXTENDED.DAT are in, chosen once per run before
// anything is written. Nothing inside EXTENDED.DAT tells four-line records from nine-line
// ones, so the listing's layout, the file's size, the listing's pointers and the setting
// TUNELORE_EXTENDED_LINES decide.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "renegade/record_layout.h"

namespace renegade {

inline constexpr const char* kExtendedLinesSetting = "TUNELORE_EXTENDED_LINES";

struct LayoutVerdict {
  std::optional<RecordLayouts> layouts;  // none when the files fit no layout
  std::string problem;                   // then what was seen, a sentence without its full stop
  bool listing_empty = false;            // no whole record: nothing to choose for the listing
  std::string extended_reason;           // what chose the EXTENDED.DAT layout ("as ...")
};

// listing: the listing's bytes; extended_size: EXTENDED.DAT's size in bytes; setting: the
// value of TUNELORE_EXTENDED_LINES, empty when it is not set.
LayoutVerdict DetectLayouts(std::span<const std::uint8_t> listing, std::uint64_t extended_size,
                            std::string_view setting);
// The same choice from the listing's first records (head) and its size, leaving out the check
// of every pointer, which PointerOutside makes a block of records at a time.
LayoutVerdict DetectLayoutsFromHead(std::span<const std::uint8_t> head, std::uint64_t listing_size,
                                    std::uint64_t extended_size, std::string_view setting);
// The first pointer among records (whole records of layouts.listing, the first of them at
// first_index) that names no whole record of EXTENDED.DAT, said as a problem; empty when each
// names one.
std::string PointerOutside(std::span<const std::uint8_t> records, std::uint64_t first_index,
                           const RecordLayouts& layouts, std::uint64_t extended_size);

// "148-byte listing records; nine-line EXTENDED.DAT records (459 bytes)".
std::string LayoutName(const RecordLayouts& layouts);

// "nine lines" or "four lines".
std::string Lines(ExtendedLayout layout);

}  // namespace renegade
