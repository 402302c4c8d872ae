#include "renegade/layout_detection.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "renegade/dir_record.h"

namespace renegade {

namespace {

// Records at the start of a listing that must look like records of the layout found.
constexpr std::uint64_t kRecordsLookedAt = 16;

std::string Num(std::uint64_t n) { return std::to_string(n); }

ListingLayout Other(ListingLayout layout) {
  return layout == ListingLayout::k146 ? ListingLayout::k148 : ListingLayout::k146;
}

ExtendedLayout Other(ExtendedLayout layout) {
  return layout == ExtendedLayout::kFourLines ? ExtendedLayout::kNineLines : ExtendedLayout::kFourLines;
}

bool Whole(std::uint64_t size, std::size_t record_size) { return size % record_size == 0; }

// Record index of the listing read in the layout; the caller knows that it is whole.
DirRecord RecordAt(std::span<const std::uint8_t> listing, ListingLayout layout, std::uint64_t index) {
  DirRecord record(layout);
  const auto from = listing.subspan(index * record.size(), record.size());
  std::copy(from.begin(), from.end(), record.bytes().begin());
  return record;
}

// The listing's layout from its first upload date, checked against its size and first records.
std::optional<ListingLayout> DetectListing(std::span<const std::uint8_t> head, std::uint64_t size,
                                           std::string& problem) {
  const std::span<const std::uint8_t> listing = head;
  // Offset 120 lies inside the first record in both layouts.
  const std::uint8_t date_length = RecordAt(listing, ListingLayout::k146, 0).UploadDateLength();
  ListingLayout layout;
  if (date_length == UploadDateLength(ListingLayout::k146)) {
    layout = ListingLayout::k146;
  } else if (date_length == UploadDateLength(ListingLayout::k148)) {
    layout = ListingLayout::k148;
  } else {
    problem = "the listing's first upload date (the length byte at offset 120) has " + Num(date_length) +
              " characters, where 146-byte records have 8 and 148-byte records 10";
    return std::nullopt;
  }
  const std::size_t record_size = ListingRecordSize(layout);
  const std::size_t other_size = ListingRecordSize(Other(layout));
  if (!Whole(size, record_size) && Whole(size, other_size)) {
    problem = "the listing holds " + Num(size) + " bytes, whole records of " + Num(other_size) +
              " bytes and not of " + Num(record_size) + ", but its first upload date has " +
              Num(date_length) + " characters, as in " + Num(record_size) + "-byte records";
    return std::nullopt;
  }
  const std::uint64_t looked_at = std::min({size / record_size, kRecordsLookedAt, listing.size() / record_size});
  for (std::uint64_t index = 0; index < looked_at; ++index) {
    const DirRecord record = RecordAt(listing, layout, index);
    // The length bytes as stored: the fields' accessors would cut them at their maximum.
    const auto bytes = record.bytes();
    std::string odd;
    if (bytes[0] > 12) odd = "its file name has " + Num(bytes[0]) + " characters (at most 12)";
    else if (bytes[13] > 60) odd = "its description has " + Num(bytes[13]) + " characters (at most 60)";
    else if (record.UploadDateLength() != date_length)
      odd = "its upload date has " + Num(record.UploadDateLength()) + " characters, not " + Num(date_length);
    if (!odd.empty()) {
      problem = "listing record " + Num(index) + " read as a " + Num(record_size) +
                "-byte record does not look like one: " + odd;
      return std::nullopt;
    }
  }
  return layout;
}

std::optional<ExtendedLayout> ParseSetting(std::string_view setting) {
  if (setting == "4") return ExtendedLayout::kFourLines;
  if (setting == "9") return ExtendedLayout::kNineLines;
  return std::nullopt;
}

}  // namespace

std::string Lines(ExtendedLayout layout) {
  return layout == ExtendedLayout::kNineLines ? "nine lines" : "four lines";
}

std::string PointerOutside(std::span<const std::uint8_t> records, std::uint64_t first_index,
                           const RecordLayouts& layouts, std::uint64_t extended_size) {
  const std::uint64_t count = extended_size / ExtendedRecordSize(layouts.extended);
  const std::uint64_t whole = records.size() / ListingRecordSize(layouts.listing);
  for (std::uint64_t index = 0; index < whole; ++index) {
    const std::int32_t pointer = RecordAt(records, layouts.listing, index).ExtendedPointer();
    if (pointer == kNoExtendedRecord) continue;
    if (pointer >= 0 && static_cast<std::uint64_t>(pointer) < count) continue;
    return "listing record " + Num(first_index + index) + " points at EXTENDED.DAT record " +
           std::to_string(pointer) + ", but EXTENDED.DAT (" + Num(extended_size) + " bytes) holds " +
           Num(count) + " records of " + Num(ExtendedRecordSize(layouts.extended)) + " bytes (" +
           Lines(layouts.extended) + ")";
  }
  return {};
}

LayoutVerdict DetectLayouts(std::span<const std::uint8_t> listing, std::uint64_t extended_size,
                            std::string_view setting) {
  LayoutVerdict verdict = DetectLayoutsFromHead(listing, listing.size(), extended_size, setting);
  if (!verdict.layouts) return verdict;
  verdict.problem = PointerOutside(listing, 0, *verdict.layouts, extended_size);
  if (!verdict.problem.empty()) verdict.layouts.reset();
  return verdict;
}

LayoutVerdict DetectLayoutsFromHead(std::span<const std::uint8_t> head, std::uint64_t listing_size,
                                    std::uint64_t extended_size, std::string_view setting) {
  LayoutVerdict verdict;
  RecordLayouts layouts;

  verdict.listing_empty = listing_size < ListingRecordSize(ListingLayout::k146);
  if (!verdict.listing_empty) {
    auto found = DetectListing(head, listing_size, verdict.problem);
    if (!found) return verdict;
    layouts.listing = *found;
  }

  const bool whole_four = Whole(extended_size, ExtendedRecordSize(ExtendedLayout::kFourLines));
  const bool whole_nine = Whole(extended_size, ExtendedRecordSize(ExtendedLayout::kNineLines));
  std::string but;  // what the choice rests on, for a contradiction
  if (!setting.empty()) {
    auto set = ParseSetting(setting);
    if (!set) {
      verdict.problem = std::string(kExtendedLinesSetting) + " is \"" + std::string(setting) + "\", where it may be 4 or 9";
      return verdict;
    }
    layouts.extended = *set;
    verdict.extended_reason = std::string("as ") + kExtendedLinesSetting + " sets them";
    but = std::string(kExtendedLinesSetting) + " says " + std::string(setting);
  } else if (!verdict.listing_empty && layouts.listing == ListingLayout::k148) {
    layouts.extended = ExtendedLayout::kNineLines;
    verdict.extended_reason = "as 148-byte listing records have them";
    but = "148-byte listing records go with nine lines";
  } else if (whole_nine != whole_four) {
    layouts.extended = whole_nine ? ExtendedLayout::kNineLines : ExtendedLayout::kFourLines;
    verdict.extended_reason = "told by the file's size";
  } else {
    layouts.extended = ExtendedLayout::kFourLines;
    verdict.extended_reason = "the early four, since nothing tells four lines from nine";
  }

  const ExtendedLayout other = Other(layouts.extended);
  const std::size_t record_size = ExtendedRecordSize(layouts.extended);
  const std::size_t other_size = ExtendedRecordSize(other);
  if (!Whole(extended_size, record_size) && Whole(extended_size, other_size)) {
    verdict.problem = "EXTENDED.DAT holds " + Num(extended_size) + " bytes, whole records of " +
                      Num(other_size) + " bytes (" + Lines(other) + ") and not of " + Num(record_size) +
                      " (" + Lines(layouts.extended) + "), but " + but;
    return verdict;
  }
  verdict.layouts = layouts;
  return verdict;
}

std::string LayoutName(const RecordLayouts& layouts) {
  const std::size_t extended_size = ExtendedRecordSize(layouts.extended);
  return Num(ListingRecordSize(layouts.listing)) + "-byte listing records; " +
         (layouts.extended == ExtendedLayout::kNineLines ? "nine" : "four") +
         "-line EXTENDED.DAT records (" + Num(extended_size) + " bytes)";
}

}  // namespace renegade
