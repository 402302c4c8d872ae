/*
 * Reads and writes the interpreted fields of a listing record in place, within its byte storage.
 * The layout decides the description's width and the pointer's offset, while the name's place is
 * fixed. Integers are assembled byte by byte, so the host's byte order has no influence.
 */
#include "renegade/dir_record.h"

namespace renegade {

namespace {
constexpr std::size_t kFileNameOffset = 0;
constexpr std::size_t kDescriptionOffset = 13;

using NameText = common::ShortText<12>;
using DescriptionText = common::ShortText<60>;
}  // namespace

NameText DirRecord::FileName() const {
  return NameText::ReadField(bytes().subspan(kFileNameOffset, NameText::kFieldSize));
}

DescriptionText DirRecord::Description() const {
  return DescriptionText::ReadField(bytes().subspan(kDescriptionOffset, DescriptionFieldSize()));
}

void DirRecord::SetDescription(const DescriptionText& text) {
  text.WriteField(bytes().subspan(kDescriptionOffset, DescriptionFieldSize()));
}

std::int32_t DirRecord::ExtendedPointer() const {
  const std::size_t at = ExtendedPointerOffset();
  std::uint32_t value = 0;
  // Starts at the most significant byte, the last one stored. Four bytes of 255 give 0xFFFFFFFF,
  // which the cast turns into -1, kNoExtendedRecord.
  for (int i = 3; i >= 0; --i) value = (value << 8) | storage_[at + i];
  return static_cast<std::int32_t>(value);
}

void DirRecord::SetExtendedPointer(std::int32_t index) {
  const std::size_t at = ExtendedPointerOffset();
  auto value = static_cast<std::uint32_t>(index);
  for (int i = 0; i < 4; ++i) storage_[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The layout is not checked: in longer records these offsets belong to other data, so callers ask
// only for 124-byte ones.
std::int16_t DirRecord::TextSize() const {
  return static_cast<std::int16_t>(storage_[kTextSizeOffset] | (storage_[kTextSizeOffset + 1] << 8));
}

void DirRecord::SetTextSize(std::int16_t size) {
  const auto value = static_cast<std::uint16_t>(size);
  storage_[kTextSizeOffset] = static_cast<std::uint8_t>(value);
  storage_[kTextSizeOffset + 1] = static_cast<std::uint8_t>(value >> 8);
}

}  // namespace renegade
