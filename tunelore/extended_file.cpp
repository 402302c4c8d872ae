#include "tunelore/extended_file.h"

#include "tunelore/color_write.h"
#include "tunelore/orderly_stop.h"
#include "tunelore/io_check.h"

namespace tunelore {

Text ExtendedPath(const Program& program) {
  Text path = program.config.DataPath();
  path += "EXTENDED.DAT";
  return path;
}

namespace {

// The path is formed only for the report, so a run of successful calls builds no text.
void CheckExtended(const Program& program, dos::DosError error, const char* operation) {
  if (error != dos::DosError::kNone) CheckIo(error, operation, ExtendedPath(program));
}

}  // namespace

void OpenExtended(Program& program) {
  // Opened once for the run: the lock on the data directory keeps every other run out.
  if (program.extended_file.is_open()) {
    CheckExtended(program, program.extended_file.Seek(0), "positioning in");
    return;
  }
  const Text path = ExtendedPath(program);
  auto opened = program.dos.Open(path.view());
  if (!opened) {
    program.log.EndEntry({Outcome::kNotFound, path.str()});
    StopOrderly(program, "^12" + path + "^04 not found!", path.view());
  }
  program.extended_file = dos::RecordFile(std::move(*opened), program.extended_record.size());
  program.extended_file.UseJournal(program.journal, path.str());
}

std::int32_t NewExtendedRecord(Program& program) {
  OpenExtended(program);
  auto count = program.extended_file.RecordCount();
  CheckExtended(program, count.error(), "sizing");
  const auto index = static_cast<std::int32_t>(*count + 1);
  CheckExtended(program, program.extended_file.Seek(index), "writing");
  program.extended_record.ClearLines();
  return index;
}

void ReadExtendedRecord(Program& program, std::int32_t index) {
  OpenExtended(program);
  dos::DosError error = program.extended_file.Seek(index);
  if (error == dos::DosError::kNone) error = program.extended_file.Read(program.extended_record.bytes());
  CheckExtended(program, error, "reading");
}

void WriteExtendedRecord(Program& program, std::int32_t index) {
  dos::DosError error = program.extended_file.Seek(index);
  if (error == dos::DosError::kNone) error = program.extended_file.Write(program.extended_record.bytes());
  CheckExtended(program, error, "writing");
}

void CloseExtended(Program& program) {
  CheckExtended(program, program.extended_file.Close(), "closing");
}

}  // namespace tunelore
