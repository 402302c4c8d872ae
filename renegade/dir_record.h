#pragma once
// One record of a Renegade listing (.DIR) file: one listed file, in any listing layout. The
// name, the one-line description and the pointer to the extended description are
// interpreted; every other byte of the record is carried as read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/short_text.h"
#include "renegade/record_layout.h"

namespace renegade {

// ExtendedPointer of a file without an extended description (all four bytes 255).
inline constexpr std::int32_t kNoExtendedRecord = -1;

class DirRecord {
 public:
  static constexpr std::size_t kMaxSize = 148;

  DirRecord() = default;
  explicit DirRecord(ListingLayout layout) : layout_(layout) {}

  ListingLayout layout() const { return layout_; }
  std::size_t size() const { return ListingRecordSize(layout_); }
  // The record as it lies in the file: size() bytes.
  std::span<std::uint8_t> bytes() { return std::span(storage_).first(size()); }
  std::span<const std::uint8_t> bytes() const { return std::span(storage_).first(size()); }

  common::ShortText<12> FileName() const;
  // Of at most 60 characters, in 124-byte records of at most 50.
  common::ShortText<60> Description() const;
  // Cut at the field's length.
  void SetDescription(const common::ShortText<60>& text);
  // The index of the file's record in EXTENDED.DAT, least significant byte first: at offset
  // 131 in 146-byte records, at 133 in 148-byte ones. In 124-byte records VPointer at 117:
  // the 1-based place of the file's text in the area's .EXT file. kNoExtendedRecord in all.
  std::int32_t ExtendedPointer() const;
  void SetExtendedPointer(std::int32_t index);
  // 124-byte records: VTextSize at 121, the bytes of the text in the .EXT file.
  std::int16_t TextSize() const;
  void SetTextSize(std::int16_t size);
  // The length byte of the upload date at offset 120: 8 or 10 in records Renegade wrote.
  std::uint8_t UploadDateLength() const { return storage_[kUploadDateOffset]; }

  bool operator==(const DirRecord&) const = default;

 private:
  static constexpr std::size_t kUploadDateOffset = 120;
  static constexpr std::size_t kTextSizeOffset = 121;

  std::size_t ExtendedPointerOffset() const {
    return layout_ == ListingLayout::k148 ? 133 : layout_ == ListingLayout::k124 ? 117 : 131;
  }
  std::size_t DescriptionFieldSize() const { return layout_ == ListingLayout::k124 ? 51 : 61; }

  ListingLayout layout_ = ListingLayout::k146;
  std::array<std::uint8_t, kMaxSize> storage_{};
};

}  // namespace renegade
