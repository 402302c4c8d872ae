/*
 * Reads and writes description lines in place, at a fixed stride within the record; line numbers
 * are not checked here, so callers keep them within 1 to line_count().
 */
#include "renegade/extended_record.h"

namespace renegade {

namespace {
std::size_t LineOffset(int number) { return static_cast<std::size_t>(number - 1) * ExtendedLine::kFieldSize; }
}  // namespace

ExtendedLine ExtendedRecord::Line(int number) const {
  return ExtendedLine::ReadField(bytes().subspan(LineOffset(number), ExtendedLine::kFieldSize));
}

void ExtendedRecord::SetLine(int number, const ExtendedLine& text) {
  text.WriteField(bytes().subspan(LineOffset(number), ExtendedLine::kFieldSize));
}

void ExtendedRecord::ClearLines(int from) {
  for (int number = from; number <= line_count(); ++number) storage_[LineOffset(number)] = 0;
}

}  // namespace renegade
