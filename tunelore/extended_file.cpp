#include "tunelore/extended_file.h"

#include "tunelore/color_write.h"
#include "tunelore/io_check.h"

namespace tunelore {

Text ExtendedPath(const Program& program) { return program.config.DataPath() + "EXTENDED.DAT"; }

void OpenExtended(Program& program) {
  const Text path = ExtendedPath(program);
  if (program.extended_file.is_open()) CloseExtended(program);
  auto opened = program.dos.Open(path.view());
  if (!opened) {
    ColorWriteLn(program.console, "^12" + path + "^04 not found!");
    throw Stop{kOrderlyStopCode};
  }
  program.extended_file = dos::RecordFile(std::move(*opened), ExtendedRecord::kSize);
}

std::int32_t NewExtendedRecord(Program& program) {
  OpenExtended(program);
  auto count = program.extended_file.RecordCount();
  CheckIo(count.error(), "sizing", ExtendedPath(program));
  const auto index = static_cast<std::int32_t>(*count + 1);
  CheckIo(program.extended_file.Seek(index), "writing", ExtendedPath(program));
  program.extended_record.ClearLines();
  return index;
}

void ReadExtendedRecord(Program& program, std::int32_t index) {
  OpenExtended(program);
  dos::DosError error = program.extended_file.Seek(index);
  if (error == dos::DosError::kNone) error = program.extended_file.Read(program.extended_record.bytes);
  CheckIo(error, "reading", ExtendedPath(program));
}

void WriteExtendedRecord(Program& program, std::int32_t index) {
  dos::DosError error = program.extended_file.Seek(index);
  if (error == dos::DosError::kNone) error = program.extended_file.Write(program.extended_record.bytes);
  CheckIo(error, "writing", ExtendedPath(program));
}

void CloseExtended(Program& program) {
  CheckIo(program.extended_file.Close(), "closing", ExtendedPath(program));
}

}  // namespace tunelore
