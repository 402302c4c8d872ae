#include "tunelore/walk.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>

#include "tunelore/color_write.h"
#include "tunelore/description_update.h"
#include "tunelore/io_check.h"
#include "tunelore/module_analysis.h"
#include "tunelore/text_helpers.h"

namespace tunelore {

namespace {

// The parts one after the other as one Text, cut at its length as appending would cut it, made
// in one piece: two of these are made for every record.
Text Joined(std::initializer_list<std::string_view> parts) {
  std::array<char, Text::kMax> joined;
  std::size_t length = 0;
  for (std::string_view part : parts) {
    const std::size_t n = std::min(part.size(), joined.size() - length);
    std::copy_n(part.data(), n, joined.data() + length);
    length += n;
  }
  return Text(std::string_view(joined.data(), length));
}

void ShowStatusLine(Program& program) {
  crt::Console& console = program.console;
  console.SetWindow(1, 1, 79, 25);
  console.ClearWindow();
  console.SetTextBackground(1);
  console.SetWindow(1, 1, 79, 1);
  console.ClearWindow();
  ColorWrite(console, Joined({"^15 Now processing^11 ", program.dir_record.FileName().view(),
                               "^15 ...  ^12Please wait ..."}));
  console.SetWindow(1, 2, 79, 24);
  console.SetTextBackground(0);
  console.SetTextColor(7);
}

// On a terminal the title follows the walk, for example "tunelore MODS.DIR 153/2000"; the
// screen is not touched for it.
void ShowProgress(Program& program, std::int32_t record_index, std::int64_t record_count) {
  char numbers[48];
  const int length = std::snprintf(numbers, sizeof numbers, " %ld/%lld", static_cast<long>(record_index) + 1,
                                   static_cast<long long>(record_count));
  program.console.SetTitle(
      Joined({"tunelore ", program.listing_name.view(), std::string_view(numbers, static_cast<std::size_t>(length))})
          .view());
}

EntryResult ReportCannotProcess(Program& program, const Text& file_name, std::string why) {
  crt::Console& console = program.console;
  console.WriteLn();
  ColorWriteLn(console, Text("^04Cannot process ^12") + file_name + "^04.");
  ColorWriteLn(console, "^03Either it is not a Tunelore supported archive, or you do not");
  ColorWriteLn(console, "support it.");
  console.Pause(1000);
  return {Outcome::kCannotProcess, std::move(why)};
}

// The ordinary files that the search of TempDir returns, hidden ones and directories left out.
std::vector<dos::DirEntry> ScratchFiles(Program& program) {
  auto entries = program.dos.Find("*.*", dos::attr::kArchive);
  if (!entries) CheckIo(entries.error(), "searching", program.temp_dir);
  return *entries;
}

// Archivers keep DOS's read-only attribute; the unpacked files are our scratch copies, and a
// read-only one could be neither opened in mode 2 (the module) nor deleted afterwards.
void MakeWritable(Program& program, const dos::DirEntry& entry) {
  if (entry.attributes & dos::attr::kReadOnly)
    CheckIo(program.dos.ClearReadOnly(entry.name), "changing attributes of",
            program.temp_dir + "\\" + entry.name);
}

}  // namespace

dos::ChildExit RunArchiver(Program& program, const Text& file_name, Archiver archiver) {
  const Text cleaned = CleanName(file_name);
  const common::ConfigRecord& config = program.config;
  Text path;
  Text tail;
  switch (archiver) {
    case Archiver::kPkunzip:
      path = config.PkunzipPath() + "PKUNZIP.EXE";
      tail = program.area_dir + cleaned + " " + program.temp_dir;
      break;
    case Archiver::kArj:
      path = config.ArjPath() + "ARJ.EXE";
      tail = Text("e ") + program.area_dir + cleaned + " " + program.temp_dir;
      break;
    case Archiver::kLharc:
      path = config.LharcPath() + "LHARC.EXE";
      tail = Text("e ") + program.area_dir + "\\" + cleaned;
      break;
  }
  // The archiver may take long: what the log gathered so far goes out first.
  program.log.Flush();
  program.console.BeforeChild();
  program.temp_may_hold_files = true;
  const dos::ChildExit exit = program.dos.Exec(path.view(), tail.view(), program.runner);
  program.console.AfterChild();
  return exit;
}

std::optional<EntryResult> FindExtractedModule(Program& program, dos::RecordFile& listing,
                                               std::int32_t record_index) {
  for (const auto& entry : ScratchFiles(program)) {
    if (NamesModule(program, entry.name)) {
      MakeWritable(program, entry);
      return ProcessModule(program, listing, program.temp_dir + "\\" + entry.name, record_index);
    }
  }
  return std::nullopt;
}

void EmptyTempDir(Program& program) {
  // Only an archiver writes into temp, and the lock on it keeps other runs out: emptied once
  // and no child run since, it is still empty.
  if (!program.temp_may_hold_files) return;
  for (const auto& entry : ScratchFiles(program)) {
    MakeWritable(program, entry);
    CheckIo(program.dos.Delete(entry.name), "deleting", program.temp_dir + "\\" + entry.name);
  }
  program.temp_may_hold_files = false;
}

// What an archive entry came to: its module's result, else why there was none.
EntryResult UnpackedResult(Program& program, dos::RecordFile& listing, std::int32_t record_index,
                           const dos::ChildExit& exit, std::string_view archiver) {
  if (auto result = FindExtractedModule(program, listing, record_index)) return *result;
  if (!exit.started) return {Outcome::kArchiverFailed, std::string(archiver) + " could not be started"};
  if (exit.exit_code != 0)
    return {Outcome::kArchiverFailed,
            std::string(archiver) + " ended with exit code " + std::to_string(exit.exit_code)};
  return {Outcome::kNoModule, {}};
}

std::string NoArchiverPath(std::string_view archiver) {
  return "no " + std::string(archiver) + " directory in TUNELORE.CFG";
}

void WalkListing(Program& program, const Text& listing_name) {
  const Text path = program.config.DataPath() + listing_name;
  auto file = program.dos.Open(path.view());
  if (!file) {
    ColorWriteLn(program.console, Text("^12") + path + "^04 not found!  Check your setup and paths.");
    throw Stop{kOrderlyStopCode};
  }
  dos::RecordFile listing(std::move(*file), program.dir_record.size());
  listing.UseJournal(program.journal, path.str());
  const auto record_count = listing.RecordCount();
  if (!record_count) CheckIo(record_count.error(), "reading", path);

  // A run that was stopped may have left its unpacked files behind.
  EmptyTempDir(program);

  program.log.SetListing(path.view());
  const common::ConfigRecord& config = program.config;
  for (std::int32_t record_index = 0;; ++record_index) {
    // A read that finds no whole record left is the end, as Eof would have said.
    const dos::DosError read = listing.Read(program.dir_record.bytes());
    if (read == dos::DosError::kReadPastEnd) break;
    CheckIo(read, "reading", path);
    ShowStatusLine(program);
    ShowProgress(program, record_index, *record_count);

    const Text file_name = program.dir_record.FileName();
    program.log.BeginEntry(record_index, CleanName(file_name).view());
    const Text ending = LastThree(file_name);
    EntryResult result;
    if (NamesModule(program, file_name)) {
      result = ProcessModule(program, listing, Joined({program.area_dir.view(), file_name.view()}),
                             record_index);
    } else if (ending == "ZIP" && !config.PkunzipPath().empty()) {
      const dos::ChildExit exit = RunArchiver(program, file_name, Archiver::kPkunzip);
      result = UnpackedResult(program, listing, record_index, exit, "PKUNZIP.EXE");
    } else if (ending == "ARJ" && !config.ArjPath().empty()) {
      const dos::ChildExit exit = RunArchiver(program, file_name, Archiver::kArj);
      result = UnpackedResult(program, listing, record_index, exit, "ARJ.EXE");
    } else if (ending == "LZH" && !config.LharcPath().empty()) {
      const dos::ChildExit exit = RunArchiver(program, file_name, Archiver::kLharc);
      result = UnpackedResult(program, listing, record_index, exit, "LHARC.EXE");
    } else if (ending == "ZIP") {
      result = ReportCannotProcess(program, file_name, NoArchiverPath("PKUNZIP.EXE"));
    } else if (ending == "ARJ") {
      result = ReportCannotProcess(program, file_name, NoArchiverPath("ARJ.EXE"));
    } else if (ending == "LZH") {
      result = ReportCannotProcess(program, file_name, NoArchiverPath("LHARC.EXE"));
    } else {
      result = ReportCannotProcess(program, file_name, "not a module nor a ZIP, ARJ or LZH archive");
    }
    EmptyTempDir(program);
    program.log.EndEntry(result);
  }
  CheckIo(listing.Sync(), "flushing", path);
  CheckIo(listing.Close(), "closing", path);
}

}  // namespace tunelore
