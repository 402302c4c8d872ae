/*
 * Reads single fields straight out of an FBASES.DAT record's raw bytes, with offsets and field
 * sizes chosen by the record's layout. The strings carry a length byte in front, so a field of n
 * bytes holds n - 1 characters.
 */
#include "renegade/file_base_record.h"

#include <span>

namespace renegade {

namespace {
constexpr std::size_t kDirBaseNameOffset = 41;
constexpr std::size_t kAreaDirOffset = 54;
constexpr std::size_t kDlPathOffset = 50;
constexpr std::size_t kFlagsOffset = 220;
// The 237-byte records keep the same flag in their status byte (FBStat, fbdirdlpath).
constexpr std::size_t kStatusOffset = 163;
constexpr std::uint8_t kDirDlPath = 1 << 2;
}  // namespace

common::ShortText<40> FileBaseRecord::AreaName() const {
  return common::ShortText<40>::ReadField(std::span(bytes).first(common::ShortText<40>::kFieldSize));
}

common::ShortText<12> FileBaseRecord::DirBaseName() const {
  // A length byte and 8 characters in 221-byte records; reading 13 bytes there would run into
  // DLPath at 50.
  const std::size_t field = layout == FileBaseLayout::k221 ? 9 : common::ShortText<12>::kFieldSize;
  return common::ShortText<12>::ReadField(std::span(bytes).subspan(kDirBaseNameOffset, field));
}

common::Text FileBaseRecord::AreaDir() const {
  if (layout == FileBaseLayout::k221) return common::Text::ReadField(std::span(bytes).subspan(kDlPathOffset, 41));
  return common::Text::ReadField(std::span(bytes).subspan(kAreaDirOffset));
}

bool FileBaseRecord::ListingInAreaDir() const {
  return (bytes[layout == FileBaseLayout::k221 ? kFlagsOffset : kStatusOffset] & kDirDlPath) != 0;
}

}  // namespace renegade
