#include "tunelore/backup.h"

#include <array>
#include <cstdio>
#include <map>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/ascii_case.h"
#include "dos/dos_path.h"
#include "tunelore/backup_generations.h"
#include "tunelore/color_write.h"
#include "tunelore/orderly_stop.h"
#include "tunelore/extended_file.h"

namespace tunelore {

namespace {

// A copy that is one of the files it backs up (a DataPath that is BackupDir, a listing name
// that leads back into the data directory) would be emptied by creating it: stop before
// anything is created or moved.
void RefuseCopyOntoSource(Program& program, const std::vector<BackupPair>& pairs) {
  for (const BackupPair& copy : pairs) {
    auto copy_identity = program.dos.Identity(copy.copy.view());
    if (!copy_identity) continue;
    for (const BackupPair& source : pairs) {
      auto source_identity = program.dos.Identity(source.source.view());
      if (!source_identity || *source_identity != *copy_identity) continue;
      StopWithOwnMessage(program, "^12Error!^04  " + source.source.str() + " and the backup copy " + copy.copy.str() +
                                      " are one file.  Nothing has been changed.");
    }
  }
}

}  // namespace

void EnterWorkDir(Program& program, std::string_view name, Text& value) {
  const std::string path = dos::JoinDosPath(program.paths.start_dir.view(), name);
  if (path.size() > Text::kMax) {
    StopWithOwnMessage(program, "^12Error!^04  The start directory is too long: ^12\\" + std::string(name) +
                                    "^04 under it would need more than 255 characters.");
  }
  value = path;
  if (program.dos.ChangeDir(value.view()) == dos::DosError::kNone) return;
  dos::CheckIo(program.dos.MakeDir(value.view()), "creating directory", value);
  dos::CheckIo(program.dos.ChangeDir(value.view()), "changing to", value);
}

namespace {

// A file the run backs up and then writes, opened as one of its own, or the stop that says
// why not; a missing source whose name was one of two tried names the other, also_tried, too.
dos::File OpenDataFile(Program& program, const Text& source, const Text& also_tried) {
  auto source_file = program.dos.OpenOwn(source.view(), dos::Dos::Own::kOpen);
  if (source_file) return std::move(*source_file);
  // A listing word without extension was tried with ".DIR" too: both names are said.
  // Named once where both names are one (an area's listing, whose word takes ".DIR" anyway).
  if (!also_tried.empty() && also_tried != source) {
    const Text first = Text("^12Error!^04  ") + source + " not found.";
    const std::string second = "^12Error!^04  " + also_tried.str() + " not found either.";
    ColorWriteLn(program.console, first);
    WriteMessage(program.console, second, program.settings.plain_output);
    StopAfterMessage(PlainText(first.view()) + " " + PlainText(second));
  }
  StopOrderly(program, Text("^12Error!^04  ") + source + " not found.", source.view());
}

}  // namespace

void CopyDataFile(Program& program, const Text& source, const Text& destination, const Text& shown_as,
                  const Text& also_tried) {
  crt::Console& console = program.console;
  dos::File source_file = OpenDataFile(program, source, also_tried);
  ColorWriteLn(console, Text("^03Copying^11 ") + source + "^03 to^11 " + shown_as + "^11 ... ");
  ColorWrite(console, "^09Beginning ");

  auto created = program.dos.OpenOwn(destination.view(), dos::Dos::Own::kCreate);
  if (!created) dos::CheckIo(created.error(), "creating", destination);
  // Files of 1-byte records. A progress mark stands for a block of 1000 bytes (not 1024); the
  // copy moves 64 such blocks a call, and marks each of them.
  dos::RecordFile from(std::move(source_file), 1);
  dos::RecordFile to(std::move(*created), 1);

  constexpr std::size_t kMarkBytes = 1000;
  constexpr std::size_t kMarksPerCall = 64;
  static std::array<std::uint8_t, kMarkBytes * kMarksPerCall> block;
  const std::string marks = "^01" + std::string(kMarksPerCall, 'o');
  for (;;) {
    auto read = from.ReadBlock(block);
    if (!read) dos::CheckIo(read.error(), "reading", source);
    const std::size_t n = *read;
    if (n == 0) break;
    ColorWrite(console, Text(std::string_view(marks).substr(0, 3 + (n + kMarkBytes - 1) / kMarkBytes)));
    auto written = to.WriteBlock(std::span(block).first(n));
    if (!written) dos::CheckIo(written.error(), "writing", destination);
    if (*written != n) dos::CheckIo(dos::DosError::kDiskWrite, "writing", destination);
  }
  ColorWriteLn(console, "^12 Done!");
  console.WriteLn();
  dos::CheckIo(from.Close(), "closing", source);
  // On the disk before the first record is changed, so a power cut never finds the backup
  // still in the page cache.
  dos::CheckIo(to.Sync(), "flushing", destination);
  dos::CheckIo(to.Close(), "closing", destination);
}

namespace {

// Renegade makes an area's .EXT file when the area has none; so does the run, before the
// backup, once every layout is clear.
bool Missing(Program& program, const Text& path) {
  return !program.dos.Identity(path.view()) && !program.dos.IsLink(path.view());
}

void MakeMissingTexts(Program& program, const Text& path) {
  if (!Missing(program, path)) return;
  auto created = program.dos.OpenOwn(path.view(), dos::Dos::Own::kCreate);
  if (!created) dos::CheckIo(created.error(), "creating", path);
  dos::CheckIo(created->Close(), "closing", path);
}

}  // namespace

namespace {

// Areas whose listings share a name (MODS.DIR in the data directory and MODS.DIR in an area's
// folder) would share a copy: each later one has the first letter of the extension and its
// number among them instead (MODS.D02 and MODS.E02 for the second).
std::string BackupName(std::string_view name, int nth) {
  if (nth <= 1) return std::string(name);
  const std::size_t dot = name.rfind('.');
  const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
  const char letter = dot != std::string_view::npos && dot + 1 < name.size() ? name[dot + 1] : '_';
  char extension[16];
  if (nth < 100)
    std::snprintf(extension, sizeof extension, "%c%02d", letter, nth);
  else
    std::snprintf(extension, sizeof extension, "%03d", nth);
  return std::string(stem) + "." + extension;
}

}  // namespace

void BackupData(Program& program, const std::vector<FileArea>& areas) {
  crt::Console& console = program.console;
  console.ClearWindow();
  console.WriteLn();
  ColorWriteLn(console, "^05First let's back up your data^13 FOR^05 you ...");
  console.WriteLn();
  const bool own_texts = program.file_bases == renegade::FileBaseLayout::k221;
  const Text& backup_dir = program.paths.backup_dir;
  std::vector<BackupPair> pairs;
  std::vector<Text> also_tried;  // of each pair's source
  std::map<std::string, int> named;  // how many areas' listings have each name, in capitals
  for (const FileArea& area : areas) {
    const int nth = ++named[common::AsciiUpper(area.listing_name.view())];
    pairs.push_back({program.paths.Listing(area),
                     Text(dos::JoinDosPath(backup_dir.view(), BackupName(area.listing_name.view(), nth)))});
    also_tried.push_back(area.also_tried.empty() ? Text() : program.paths.InListingFolder(area, area.also_tried));
    if (!own_texts) continue;
    const Text texts = program.paths.TextFile(area);
    pairs.push_back({texts, Text(dos::JoinDosPath(backup_dir.view(), BackupName(dos::LastComponent(texts.view()), nth)))});
    also_tried.emplace_back();
  }
  if (!own_texts) {
    pairs.push_back({program.paths.extended, Text(dos::JoinDosPath(backup_dir.view(), "EXTENDED.DAT"))});
    also_tried.emplace_back();
  }
  RefuseCopyOntoSource(program, pairs);
  // Each copy is made whole under a name of its own first; a copy cut short (a full disk)
  // is deleted and leaves the last whole backup as it was, with no generation made of it.
  std::vector<Text> fresh;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    fresh.emplace_back(dos::JoinDosPath(backup_dir.view(), "NEWCOPY." + std::to_string(1000 + i).substr(1)));
    try {
      // Only once its listing is copied: a run whose listing is missing makes no .EXT file.
      if (own_texts && i % 2 == 1) MakeMissingTexts(program, pairs[i].source);
      CopyDataFile(program, pairs[i].source, fresh[i], pairs[i].copy, also_tried[i]);
    } catch (...) {
      // Delete takes only the run's own files: a name in the way that is not is left as it is.
      for (const Text& made : fresh) static_cast<void>(program.dos.Delete(made.view()));
      throw;
    }
  }
  try {
    KeepGeneration(program, pairs);
    for (std::size_t i = 0; i < pairs.size(); ++i)
      dos::CheckIo(program.dos.Replace(fresh[i].view(), pairs[i].copy.view()), "renaming", fresh[i]);
  } catch (...) {
    // No temporary copy outlives the run; those moved already are the backup.
    for (const Text& made : fresh) static_cast<void>(program.dos.Delete(made.view()));
    throw;
  }
  // The copies' names too must survive a power cut.
  dos::CheckIo(program.dos.SyncDir(backup_dir.view()), "flushing", backup_dir);
  ColorWriteLn(console, "^05Don't you feel better now?");
  console.WriteLn();
  console.Pause(1000);
}

}  // namespace tunelore
