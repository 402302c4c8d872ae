#include "tunelore/backup.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tunelore/backup_generations.h"
#include "tunelore/color_write.h"
#include "tunelore/orderly_stop.h"
#include "tunelore/io_check.h"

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
      StopOrderly(program, Text("^12Error!^04  ") + source.source + " and the backup copy " + copy.copy +
                               " are one file.  Nothing has been changed.");
    }
  }
}

}  // namespace

void EnterWorkDir(Program& program, std::string_view name_part, Text& value) {
  // At a drive root DOS gives "C:\"; joining must not double the backslash.
  std::string path = program.start_dir.str();
  if (!path.empty() && path.back() == '\\') name_part.remove_prefix(1);
  path += name_part;
  if (path.size() > Text::kMax) {
    StopOrderly(program, "^12Error!^04  The start directory is too long: ^12" + std::string(name_part) +
                             "^04 under it would need more than 255 characters.");
  }
  value = path;
  if (program.dos.ChangeDir(value.view()) == dos::DosError::kNone) return;
  CheckIo(program.dos.MakeDir(value.view()), "creating directory", value);
  CheckIo(program.dos.ChangeDir(value.view()), "changing to", value);
}

void CopyDataFile(Program& program, const Text& source_name, const Text& destination) {
  crt::Console& console = program.console;
  const Text source = program.config.DataPath() + source_name;
  auto source_file = program.dos.Open(source.view());
  if (!source_file) {
    // A listing word without extension was tried with ".DIR" too: both names are said.
    if (source_name == program.listing_name && !program.listing_also_tried.empty()) {
      const Text first = Text("^12Error!^04  ") + source + " not found.";
      const Text second = Text("^12Error!^04  ") + program.config.DataPath() + program.listing_also_tried +
                          " not found either.";
      ColorWriteLn(console, first);
      ColorWriteLn(console, second);
      throw Stop{kOrderlyStopCode, PlainText(first) + " " + PlainText(second)};
    }
    StopOrderly(program, Text("^12Error!^04  ") + source + " not found.", source.view());
  }
  ColorWriteLn(console, Text("^03Copying^11 ") + source + "^03 to^11 " + destination + "^11 ... ");
  ColorWrite(console, "^09Beginning ");

  auto created = program.dos.Create(destination.view());
  if (!created) CheckIo(created.error(), "creating", destination);
  // Files of 1-byte records. A progress mark stands for a block of 1000 bytes (not 1024); the
  // copy moves 64 such blocks a call, and marks each of them.
  dos::RecordFile from(std::move(*source_file), 1);
  dos::RecordFile to(std::move(*created), 1);

  constexpr std::size_t kMarkBytes = 1000;
  constexpr std::size_t kMarksPerCall = 64;
  static std::array<std::uint8_t, kMarkBytes * kMarksPerCall> block;
  const std::string marks = "^01" + std::string(kMarksPerCall, 'o');
  for (;;) {
    auto read = from.ReadBlock(block);
    if (!read) CheckIo(read.error(), "reading", source);
    const std::size_t n = *read;
    if (n == 0) break;
    ColorWrite(console, Text(std::string_view(marks).substr(0, 3 + (n + kMarkBytes - 1) / kMarkBytes)));
    auto written = to.WriteBlock(std::span(block).first(n));
    if (!written) CheckIo(written.error(), "writing", destination);
    if (*written != n) CheckIo(dos::DosError::kDiskWrite, "writing", destination);
  }
  ColorWriteLn(console, "^12 Done!");
  console.WriteLn();
  CheckIo(from.Close(), "closing", source);
  // On the disk before the first record is changed, so a power cut never finds the backup
  // still in the page cache.
  CheckIo(to.Sync(), "flushing", destination);
  CheckIo(to.Close(), "closing", destination);
}

void BackupData(Program& program, const std::vector<Text>& listing_names) {
  crt::Console& console = program.console;
  console.ClearWindow();
  console.WriteLn();
  ColorWriteLn(console, "^05First let's back up your data^13 FOR^05 you ...");
  console.WriteLn();
  const Text& data_path = program.config.DataPath();
  std::vector<BackupPair> pairs;
  for (const Text& name : listing_names) pairs.push_back({data_path + name, program.backup_dir + "\\" + name});
  pairs.push_back({data_path + "EXTENDED.DAT", program.backup_dir + "\\EXTENDED.DAT"});
  RefuseCopyOntoSource(program, pairs);
  KeepGeneration(program, pairs);
  for (std::size_t i = 0; i < listing_names.size(); ++i) CopyDataFile(program, listing_names[i], pairs[i].copy);
  CopyDataFile(program, "EXTENDED.DAT", pairs.back().copy);
  // The copies' names too must survive a power cut.
  CheckIo(program.dos.SyncDir(program.backup_dir.view()), "flushing", program.backup_dir);
  ColorWriteLn(console, "^05Don't you feel better now?");
  console.WriteLn();
  console.Pause(1000);
}

}  // namespace tunelore
