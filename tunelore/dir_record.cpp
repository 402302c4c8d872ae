/*
 * Gives typed access to fields inside the raw bytes of a listing record. The getters decode from
 * the array and the setters encode into it, so bytes outside the field being set stay as they
 * were. Nothing reaches the disk here.
 */
#include "tunelore/dir_record.h"

#include <span>

namespace tunelore {

namespace {
constexpr std::size_t kFileNameOffset = 0;
constexpr std::size_t kDescriptionOffset = 13;
constexpr std::size_t kExtendedPointerOffset = 131;

using NameText = common::ShortText<12>;
using DescriptionText = common::ShortText<60>;
}  // namespace

NameText DirRecord::FileName() const {
  return NameText::ReadField(std::span(bytes).subspan(kFileNameOffset, NameText::kFieldSize));
}

DescriptionText DirRecord::Description() const {
  return DescriptionText::ReadField(
      std::span(bytes).subspan(kDescriptionOffset, DescriptionText::kFieldSize));
}

void DirRecord::SetDescription(const DescriptionText& text) {
  text.WriteField(std::span(bytes).subspan(kDescriptionOffset, DescriptionText::kFieldSize));
}

std::int32_t DirRecord::ExtendedPointer() const {
  std::uint32_t value = 0;
  // Starts at the highest byte: 1, 2, 0, 0 gives 513, and four bytes of 255 give -1, which is
  // kNoExtendedRecord.
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[kExtendedPointerOffset + i];
  return static_cast<std::int32_t>(value);
}

void DirRecord::SetExtendedPointer(std::int32_t index) {
  auto value = static_cast<std::uint32_t>(index);
  for (int i = 0; i < 4; ++i) bytes[kExtendedPointerOffset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace tunelore
