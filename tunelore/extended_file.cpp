#include "tunelore/extended_file.h"

#include "tunelore/color_write.h"
#include "tunelore/orderly_stop.h"

namespace tunelore {

Text TextsPath(const Program& program, const FileArea& area) {
  if (program.file_bases != renegade::FileBaseLayout::k221) return program.paths.extended;
  return program.paths.TextFile(area);
}

std::vector<Text> AreaFiles(const Program& program, const FileArea& area) {
  std::vector<Text> files{program.paths.Listing(area)};
  if (program.file_bases == renegade::FileBaseLayout::k221) files.push_back(program.paths.TextFile(area));
  return files;
}

void CheckTexts(const Program& program, const FileArea& area, dos::DosError error, const char* operation) {
  // The path is formed only for the report, so a run of successful calls builds no text.
  if (error != dos::DosError::kNone) dos::CheckIo(error, operation, TextsPath(program, area));
}

void OpenTexts(Program& program, const FileArea& area) {
  // Opened once: the lock on the data directory keeps every other run out.
  if (program.texts->is_open()) return;
  const Text path = TextsPath(program, area);
  auto opened = program.dos.OpenOwn(path.view(), dos::Dos::Own::kOpen);
  if (!opened) {
    program.log.EndEntry({Outcome::kNotFound, path.str()});
    StopOrderly(program, "^12" + path + "^04 not found!", path.view());
  }
  CheckTexts(program, area, program.texts->Use(std::move(*opened), program.journal, path.str()), "opening");
}

void SyncTexts(Program& program, const FileArea& area) {
  if (program.texts->is_open()) CheckTexts(program, area, program.texts->Sync(), "flushing");
}

void CloseTexts(Program& program, const FileArea& area) {
  if (program.texts->is_open()) CheckTexts(program, area, program.texts->Close(), "closing");
}

}  // namespace tunelore
