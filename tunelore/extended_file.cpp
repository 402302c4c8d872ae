#include "tunelore/extended_file.h"

#include "tunelore/color_write.h"
#include "tunelore/orderly_stop.h"

namespace tunelore {

Text ExtendedPath(const Program& program) {
  Text path = program.settings.config.DataPath();
  path += "EXTENDED.DAT";
  return path;
}

Text ListingDir(const Program& program) {
  return program.listing_dir.empty() ? program.settings.config.DataPath() : program.listing_dir;
}

Text ListingPath(const Program& program) { return ListingDir(program) + program.listing_name; }

namespace {

// Beside the listing, its base name + ".EXT".
Text TextFilePath(const Text& listing_dir, const Text& listing_name) {
  const std::string_view name = listing_name.view();
  const std::size_t dot = name.rfind('.');
  return listing_dir + name.substr(0, dot == std::string_view::npos ? name.size() : dot) + ".EXT";
}

}  // namespace

Text TextsPath(const Program& program) {
  if (program.layouts.extended != renegade::ExtendedLayout::kTextFile) return ExtendedPath(program);
  return TextFilePath(ListingDir(program), program.listing_name);
}

std::vector<Text> AreaFiles(const Program& program, const FileArea& area) {
  const Text dir = area.listing_dir.empty() ? program.settings.config.DataPath() : area.listing_dir;
  std::vector<Text> files{dir + area.listing_name};
  if (program.file_bases == renegade::FileBaseLayout::k221) files.push_back(TextFilePath(dir, area.listing_name));
  return files;
}

void CheckTexts(const Program& program, dos::DosError error, const char* operation) {
  // The path is formed only for the report, so a run of successful calls builds no text.
  if (error != dos::DosError::kNone) dos::CheckIo(error, operation, TextsPath(program));
}

void OpenTexts(Program& program) {
  // Opened once: the lock on the data directory keeps every other run out.
  if (program.texts->is_open()) return;
  const Text path = TextsPath(program);
  auto opened = program.dos.OpenOwn(path.view(), dos::Dos::Own::kOpen);
  if (!opened) {
    program.log.EndEntry({Outcome::kNotFound, path.str()});
    StopOrderly(program, "^12" + path + "^04 not found!", path.view());
  }
  CheckTexts(program, program.texts->Use(std::move(*opened), program.journal, path.str()), "opening");
}

void SyncTexts(Program& program) {
  if (program.texts->is_open()) CheckTexts(program, program.texts->Sync(), "flushing");
}

void CloseTexts(Program& program) { CheckTexts(program, program.texts->Close(), "closing"); }

}  // namespace tunelore
