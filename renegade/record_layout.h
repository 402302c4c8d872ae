#pragma once
// The record layouts Renegade's releases write. The early ones keep 146-byte listing records
// and four-line EXTENDED.DAT records; the Y2K releases keep 148-byte listing records (upload
// dates of ten characters) and nine-line ones, and one release between had nine lines beside
// 146-byte listing records. The releases maintained today (1.2x and later) keep 124-byte
// listing records, 221-byte FBASES.DAT records and each area's texts in its own .EXT file.

#include <cstddef>
#include <cstdint>

namespace renegade {

enum class ListingLayout : std::uint8_t { k146, k148, k124 };
// kTextFile: no EXTENDED.DAT; each area's texts are strings in its .EXT file.
enum class ExtendedLayout : std::uint8_t { kFourLines, kNineLines, kTextFile };

struct RecordLayouts {
  ListingLayout listing = ListingLayout::k146;
  ExtendedLayout extended = ExtendedLayout::kFourLines;

  bool operator==(const RecordLayouts&) const = default;
};

inline constexpr std::size_t kExtendedLineFieldSize = 51;  // a short text of up to 50

constexpr std::size_t ListingRecordSize(ListingLayout layout) {
  return layout == ListingLayout::k148 ? 148 : layout == ListingLayout::k124 ? 124 : 146;
}
// The length of the upload date at offset 120 in records that Renegade wrote.
constexpr int UploadDateLength(ListingLayout layout) { return layout == ListingLayout::k148 ? 10 : 8; }
// The most lines a text holds; a record of EXTENDED.DAT holds always that many.
constexpr int LineCount(ExtendedLayout layout) {
  return layout == ExtendedLayout::kNineLines ? 9 : layout == ExtendedLayout::kTextFile ? 99 : 4;
}
// Of EXTENDED.DAT's layouts only.
constexpr std::size_t ExtendedRecordSize(ExtendedLayout layout) {
  return kExtendedLineFieldSize * static_cast<std::size_t>(LineCount(layout));
}

}  // namespace renegade
