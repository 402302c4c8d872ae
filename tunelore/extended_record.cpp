/*
 * Reads, writes and empties the numbered lines of one extended description, each in its own
 * fixed-size field of the record's bytes.
 */
#include "tunelore/extended_record.h"

#include <span>

namespace tunelore {

namespace {
std::size_t LineOffset(int number) { return static_cast<std::size_t>(number - 1) * ExtendedLine::kFieldSize; }
}  // namespace

ExtendedLine ExtendedRecord::Line(int number) const {
  return ExtendedLine::ReadField(std::span(bytes).subspan(LineOffset(number), ExtendedLine::kFieldSize));
}

void ExtendedRecord::SetLine(int number, const ExtendedLine& text) {
  text.WriteField(std::span(bytes).subspan(LineOffset(number), ExtendedLine::kFieldSize));
}

void ExtendedRecord::ClearLines() {
  for (int number = 1; number <= kLineCount; ++number) bytes[LineOffset(number)] = 0;
}

}  // namespace tunelore
