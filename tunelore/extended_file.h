#pragma once
// EXTENDED.DAT, the file of every area's extended descriptions, as the description update
// uses it: opened at the first record the run reads or writes and kept open to its end.

#include <cstdint>

#include "tunelore/program.h"

namespace tunelore {

// DataPath + "EXTENDED.DAT".
Text ExtendedPath(const Program& program);
// Opens EXTENDED.DAT as program.extended_file, in records of program.extended_record's layout,
// positioned at record 0; an open file stays open and is positioned there. A file that cannot
// be opened is an orderly stop with a message.
void OpenExtended(Program& program);
// Opens EXTENDED.DAT and positions it at the place of a new record: the record count plus
// 1. The record at the count is never written; it stays the gap behind the old end. Every
// line of program.extended_record is emptied. Returns the index.
std::int32_t NewExtendedRecord(Program& program);

// Opens EXTENDED.DAT and reads the record at index into program.extended_record. An index
// behind the end, or negative, is a read failure.
void ReadExtendedRecord(Program& program, std::int32_t index);
// Writes program.extended_record at index; the file stays open.
void WriteExtendedRecord(Program& program, std::int32_t index);
// At the end of the run.
void CloseExtended(Program& program);

}  // namespace tunelore
