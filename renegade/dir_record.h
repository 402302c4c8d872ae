#pragma once
// One record of a Renegade listing (.DIR) file: one listed file, in either listing layout.
// The name, the one-line description and the pointer to the extended description are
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
  common::ShortText<60> Description() const;
  void SetDescription(const common::ShortText<60>& text);
  // The index of the file's record in EXTENDED.DAT, least significant byte first: at offset
  // 131 in 146-byte records, at 133 in 148-byte ones.
  std::int32_t ExtendedPointer() const;
  void SetExtendedPointer(std::int32_t index);
  // The length byte of the upload date at offset 120: 8 or 10 in records Renegade wrote.
  std::uint8_t UploadDateLength() const { return storage_[kUploadDateOffset]; }

  bool operator==(const DirRecord&) const = default;

 private:
  static constexpr std::size_t kUploadDateOffset = 120;

  std::size_t ExtendedPointerOffset() const { return layout_ == ListingLayout::k148 ? 133 : 131; }

  ListingLayout layout_ = ListingLayout::k146;
  std::array<std::uint8_t, kMaxSize> storage_{};
};

}  // namespace renegade
