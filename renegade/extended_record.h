#pragma once
// One record of Renegade's EXTENDED.DAT: the lines of a file's extended description, four or
// nine by the layout, each a short text of up to 50.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/short_text.h"
#include "renegade/record_layout.h"

namespace renegade {

using ExtendedLine = common::ShortText<50>;
static_assert(ExtendedLine::kFieldSize == kExtendedLineFieldSize);

class ExtendedRecord {
 public:
  static constexpr std::size_t kMaxSize = 459;

  ExtendedRecord() = default;
  explicit ExtendedRecord(ExtendedLayout layout) : layout_(layout) {}

  ExtendedLayout layout() const { return layout_; }
  int line_count() const { return LineCount(layout_); }
  std::size_t size() const { return ExtendedRecordSize(layout_); }
  // The record as it lies in the file: size() bytes.
  std::span<std::uint8_t> bytes() { return std::span(storage_).first(size()); }
  std::span<const std::uint8_t> bytes() const { return std::span(storage_).first(size()); }

  // Lines are counted from 1 to line_count(), as the sysop sees them.
  ExtendedLine Line(int number) const;
  void SetLine(int number, const ExtendedLine& text);
  // Sets the length of lines from..line_count() to 0; the characters behind stay.
  void ClearLines(int from = 1);

  bool operator==(const ExtendedRecord&) const = default;

 private:
  ExtendedLayout layout_ = ExtendedLayout::kFourLines;
  std::array<std::uint8_t, kMaxSize> storage_{};
};

}  // namespace renegade
