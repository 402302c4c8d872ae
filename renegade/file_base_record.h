#pragma once
// One record of Renegade's FBASES.DAT: one file area, in either of its layouts. Only the
// area's name, the listing's base name, the area's directory and the flag that keeps the
// listing there are read; the other bytes are never looked at.

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/short_text.h"

namespace renegade {

inline constexpr char kUnusedAreaName[] = "<< Not Used >>";

// k237: every release up to the Y2K ones; k221: the releases maintained today (1.2x on).
enum class FileBaseLayout : std::uint8_t { k237, k221 };

constexpr std::size_t FileBaseRecordSize(FileBaseLayout layout) {
  return layout == FileBaseLayout::k221 ? 221 : 237;
}

struct FileBaseRecord {
  static constexpr std::size_t kSize = 237;

  FileBaseRecord() = default;
  explicit FileBaseRecord(FileBaseLayout record_layout) : layout(record_layout) {}

  std::size_t size() const { return FileBaseRecordSize(layout); }
  // The area's name as the BBS shows it; Renegade names an unused area kUnusedAreaName.
  common::ShortText<40> AreaName() const;
  // DirBaseName: the listing file's name without ".DIR" (FileName, of at most 8, in 221-byte
  // records).
  common::ShortText<12> DirBaseName() const;
  // AreaDir: the directory of the area's files; a length byte past the record's end is cut
  // at the end (182 characters). In 221-byte records DLPath, of at most 40.
  common::Text AreaDir() const;
  // Bit 2 of FAFlags (FADirDLPath) in 221-byte records, of the status byte at 163
  // (fbdirdlpath) in 237-byte ones: the area's listing is kept in AreaDir instead of the data
  // directory, and so is its .EXT file in 221-byte records (EXTENDED.DAT stays in the data
  // directory).
  bool ListingInAreaDir() const;

  FileBaseLayout layout = FileBaseLayout::k237;
  std::array<std::uint8_t, kSize> bytes{};  // size() of them are the record
};

}  // namespace renegade
