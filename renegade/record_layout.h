#pragma once
// The record layouts Renegade's releases write. The early ones keep 146-byte listing records
// and four-line EXTENDED.DAT records; the Y2K releases and later keep 148-byte listing records
// (upload dates of ten characters) and nine-line ones, and one release between had nine lines
// beside 146-byte listing records.

#include <cstddef>
#include <cstdint>

namespace renegade {

enum class ListingLayout : std::uint8_t { k146, k148 };
enum class ExtendedLayout : std::uint8_t { kFourLines, kNineLines };

struct RecordLayouts {
  ListingLayout listing = ListingLayout::k146;
  ExtendedLayout extended = ExtendedLayout::kFourLines;

  bool operator==(const RecordLayouts&) const = default;
};

inline constexpr std::size_t kExtendedLineFieldSize = 51;  // a short text of up to 50

constexpr std::size_t ListingRecordSize(ListingLayout layout) {
  return layout == ListingLayout::k148 ? 148 : 146;
}
// The length of the upload date at offset 120 in records that Renegade wrote.
constexpr int UploadDateLength(ListingLayout layout) { return layout == ListingLayout::k148 ? 10 : 8; }
constexpr int LineCount(ExtendedLayout layout) { return layout == ExtendedLayout::kNineLines ? 9 : 4; }
constexpr std::size_t ExtendedRecordSize(ExtendedLayout layout) {
  return kExtendedLineFieldSize * static_cast<std::size_t>(LineCount(layout));
}

}  // namespace renegade
