#include "tunelore/walk.h"

#include "tunelore/run_journal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "dos/dos_path.h"
#include "tunelore/color_write.h"
#include "tunelore/orderly_stop.h"
#include "tunelore/description_update.h"
#include "tunelore/extended_file.h"
#include "tunelore/module_analysis.h"
#include "common/text_helpers.h"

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
  // Made for every record: to_chars, not the formatting of printf.
  std::array<char, 20> index_digits;
  std::array<char, 20> count_digits;
  const char* index_end = std::to_chars(index_digits.data(), index_digits.data() + index_digits.size(),
                                        static_cast<std::int64_t>(record_index) + 1).ptr;
  const char* count_end =
      std::to_chars(count_digits.data(), count_digits.data() + count_digits.size(), record_count).ptr;
  program.console.SetTitle(
      Joined({"tunelore ", program.listing_name.view(), " ",
              std::string_view(index_digits.data(), static_cast<std::size_t>(index_end - index_digits.data())), "/",
              std::string_view(count_digits.data(), static_cast<std::size_t>(count_end - count_digits.data()))})
          .view());
}

EntryResult ReportCannotProcess(Program& program, const Text& file_name, std::string why) {
  crt::Console& console = program.console;
  console.WriteLn();
  ColorWriteLn(console, Text("^04Cannot process ^12") + file_name + "^04.");
  ColorWriteLn(console, "^03Either it is not a Tunelore supported archive, or you do not");
  ColorWriteLn(console, "support it.");
  PauseAfterWrites(program, 1000);
  return {Outcome::kCannotProcess, std::move(why)};
}

// The parts one after the other, uncut, to learn whether they fit a short text.
std::string Whole(std::initializer_list<std::string_view> parts) {
  std::string whole;
  for (std::string_view part : parts) whole += part;
  return whole;
}

// The last lines the archiver wrote, as they would have stood on the DOS screen; control
// codes other than the line ends are shown as "?", so they cannot move the cursor.
void ShowArchiverOutput(crt::Console& console, std::string_view output) {
  constexpr std::size_t kLines = 12;
  std::vector<std::string> lines(1);
  for (char c : output) {
    if (c == '\n') {
      lines.emplace_back();
    } else if (c != '\r') {
      lines.back() += static_cast<unsigned char>(c) < 32 ? '?' : c;
    }
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  const std::size_t first = lines.size() > kLines ? lines.size() - kLines : 0;
  for (std::size_t i = first; i < lines.size(); ++i) console.WriteLn(lines[i]);
}

// The last line the archiver wrote, for the run log.
std::string LastLine(std::string_view output) {
  const std::size_t end = output.find_last_not_of(" \t\r\n");
  if (end == std::string_view::npos) return {};
  const std::size_t start = output.find_last_of("\r\n", end);
  return std::string(output.substr(start == std::string_view::npos ? 0 : start + 1,
                                   end - (start == std::string_view::npos ? 0 : start + 1) + 1));
}

// An archive that was not unpacked: what went wrong and the pause to read it; the entry's
// result for the run log.
EntryResult ReportArchiveFailure(Program& program, const Text& file_name,
                                 const ArchiveOutcome& outcome) {
  crt::Console& console = program.console;
  ++program.failed_archives;
  switch (outcome.result) {
    case ArchiveOutcome::kTooLong:
      return ReportCannotProcess(program, file_name, outcome.problem);
    case ArchiveOutcome::kNotStarted:
      console.WriteLn();
      ColorWriteLn(console, Text("^04Cannot run ^12") + Text(outcome.archiver) + "^04 (" +
                                Text(outcome.problem) + ").");
      PauseAfterWrites(program, 1000);
      return {Outcome::kArchiverFailed,
              outcome.archiver + " could not be started (" + outcome.problem + ")"};
    case ArchiveOutcome::kFailed:
    case ArchiveOutcome::kUnpacked:
      break;
  }
  console.WriteLn();
  ShowArchiverOutput(console, outcome.problem);
  const std::string code = std::to_string(outcome.exit_code);
  ColorWriteLn(console, Text("^12") + Text(outcome.archiver) + "^04 ended with exit code ^12" +
                            Text(code) + "^04.");
  PauseAfterWrites(program, 1000);
  // The log names the archiver as the other outcomes do: by its bare name.
  std::string detail =
      std::string(dos::LastComponent(outcome.archiver)) + " ended with exit code " + code;
  if (const std::string said = LastLine(outcome.problem); !said.empty()) detail += ": " + said;
  return {Outcome::kArchiverFailed, std::move(detail)};
}

// The ordinary files that the search of TempDir returns, hidden ones and directories left out.
std::vector<dos::DirEntry> ScratchFiles(Program& program) {
  auto entries = program.dos.Find("*.*", dos::attr::kArchive);
  if (!entries) dos::CheckIo(entries.error(), "searching", program.temp_dir);
  return *entries;
}

// Archivers keep DOS's read-only attribute; the unpacked files are our scratch copies, and a
// read-only one could be neither opened in mode 2 (the module) nor deleted afterwards.
void MakeWritable(Program& program, const dos::DirEntry& entry) {
  if (entry.attributes & dos::attr::kReadOnly)
    dos::CheckIo(program.dos.ClearReadOnly(entry.name), "changing attributes of",
            Text(dos::JoinDosPath(program.temp_dir.view(), entry.name)));
}

}  // namespace

ArchiveOutcome RunArchiver(Program& program, const Text& file_name, Archiver archiver) {
  const Text cleaned = common::CleanName(file_name);
  const common::ConfigRecord& config = program.settings.config;
  std::string path;
  std::string tail;
  const std::string_view area = program.area_dir.view();
  const std::string_view temp = program.temp_dir.view();
  switch (archiver) {
    case Archiver::kPkunzip:
      path = Whole({config.PkunzipPath().view(), "PKUNZIP.EXE"});
      tail = Whole({area, cleaned.view(), " ", temp});
      break;
    case Archiver::kArj:
      path = Whole({config.ArjPath().view(), "ARJ.EXE"});
      tail = Whole({"e ", area, cleaned.view(), " ", temp});
      break;
    case Archiver::kLharc:
      path = Whole({config.LharcPath().view(), "LHARC.EXE"});
      // The original's command line, byte for byte: AreaDir ends in a backslash already.
      tail = Whole({"e ", area, "\\", cleaned.view()});
      break;
  }
  // A cut text would name another archive or leave out the target, and the archiver would
  // unpack elsewhere: such an entry is not unpacked at all.
  if (path.size() > Text::kMax || tail.size() > Text::kMax)
    return {ArchiveOutcome::kTooLong, "its command line would be longer than 255 characters", path,
            0};

  // The archiver may take long: what the log gathered so far goes out first.
  program.log.Flush();
  WriteHeldRecords(program);
  program.console.BeforeChild();
  program.temp_may_hold_files = true;
  const dos::Result<host::ChildExit> exit = program.dos.Exec(path, tail, program.runner);
  program.console.AfterChild();
  if (!exit) return {ArchiveOutcome::kNotStarted, std::string(dos::Meaning(exit.error())), path, 0};
  if (!exit->started)
    return {ArchiveOutcome::kNotStarted, std::string(dos::Meaning(dos::FromErrno(exit->start_errno))),
            path, 0};
  if (exit->exit_code != 0) return {ArchiveOutcome::kFailed, exit->output, path, exit->exit_code};
  return {};
}

std::optional<EntryResult> FindExtractedModule(Program& program, dos::RecordFile& listing,
                                               std::int32_t record_index) {
  for (const auto& entry : ScratchFiles(program)) {
    if (!entry.foreign && NamesModule(program, entry.name)) {
      MakeWritable(program, entry);
      return ProcessModule(program, listing, Text(dos::JoinDosPath(program.temp_dir.view(), entry.name)), record_index);
    }
  }
  return std::nullopt;
}

void EmptyTempDir(Program& program, bool tell_foreign) {
  // Only an archiver writes into temp, and the lock on it keeps other runs out: emptied once
  // and no child run since, it is still empty.
  if (!program.temp_may_hold_files) return;
  for (const auto& entry : ScratchFiles(program)) {
    // A link or a second name of another file is none of the run's scratch files.
    if (entry.foreign) {
      if (tell_foreign)
        WriteMessage(program.console,
                     "^12" + dos::JoinDosPath(program.temp_dir.view(), entry.name) +
                         "^04 is a symbolic link or a file with more than one name, no file of this run; left as it is: remove it.",
                     program.settings.plain_output);
      continue;
    }
    MakeWritable(program, entry);
    dos::CheckIo(program.dos.Delete(entry.name), "deleting", Text(dos::JoinDosPath(program.temp_dir.view(), entry.name)));
  }
  program.temp_may_hold_files = false;
}

// What an archive entry came to: its module's result, else why there was none.
EntryResult ArchiveResult(Program& program, dos::RecordFile& listing, std::int32_t record_index,
                          const Text& file_name, Archiver archiver) {
  const ArchiveOutcome outcome = RunArchiver(program, file_name, archiver);
  if (outcome.result != ArchiveOutcome::kUnpacked)
    return ReportArchiveFailure(program, file_name, outcome);
  if (auto result = FindExtractedModule(program, listing, record_index)) return *result;
  return {Outcome::kNoModule, {}};
}

std::string NoArchiverPath(std::string_view archiver) {
  return "no " + std::string(archiver) + " directory in TUNELORE.CFG";
}

void WalkListing(Program& program, const Text& listing_name) {
  const Text path = ListingDir(program) + listing_name;
  auto file = program.dos.OpenOwn(path.view(), dos::Dos::Own::kOpen);
  if (!file) {
    StopOrderly(program, Text("^12") + path + "^04 not found!  Check your setup and paths.", path.view());
  }
  dos::RecordFile listing(std::move(*file), program.dir_record.size());
  dos::CheckIo(listing.UseJournal(program.journal, path.str()), "opening", path);
  const auto record_count = listing.RecordCount();
  if (!record_count) dos::CheckIo(record_count.error(), "reading", path);

  // A run that was stopped may have left its unpacked files behind.
  EmptyTempDir(program, /*tell_foreign=*/true);

  // A second descriptor of the listing for the read-ahead, which must not move the walk's.
  auto ahead_listing = program.dos.OpenForReading(path.view());
  if (ahead_listing) program.read_ahead.Start(std::move(*ahead_listing), listing.record_size(), program.settings.read_ahead_window);
  // Every entry may open a module in the area folder.
  program.dos.ExpectOpens(common::CleanName(program.area_dir).view(), *record_count);
  renegade::DirRecord ahead_record(program.dir_record.layout());
  auto plain_module_path = [&](std::span<const std::uint8_t> bytes) -> std::optional<Text> {
    std::copy(bytes.begin(), bytes.end(), ahead_record.bytes().begin());
    const Text name = ahead_record.FileName();
    if (!NamesModule(program, name)) return std::nullopt;
    return ModuleOpenPath(program, common::CleanName(Joined({program.area_dir.view(), name.view()})));
  };

  program.log.SetListing(path.view());
  const common::ConfigRecord& config = program.settings.config;
  // The entries there when the walk starts: records Renegade appends meanwhile (uploads) are
  // left alone.
  for (std::int32_t record_index = 0; record_index < *record_count; ++record_index) {
    // A read that finds no whole record left is the end, as Eof would have said.
    const dos::DosError read = listing.Read(program.dir_record.bytes());
    if (read == dos::DosError::kReadPastEnd) break;
    dos::CheckIo(read, "reading", path);
    program.read_ahead.Before(program.dos, record_index, plain_module_path);
    ShowStatusLine(program);
    ShowProgress(program, record_index, *record_count);

    const Text file_name = program.dir_record.FileName();
    program.log.BeginEntry(record_index, file_name);
    // The entry's writes (a new EXTENDED.DAT record and the listing record that points at
    // it) are one unit: a stop or a power cut leaves both or neither.
    program.journal.BeginUnit();
    const Text ending = common::LastThree(file_name);
    EntryResult result;
    if (NamesModule(program, file_name)) {
      result = ProcessModule(program, listing, Joined({program.area_dir.view(), file_name.view()}),
                             record_index);
    } else if (ending == "ZIP" && !config.PkunzipPath().empty()) {
      result = ArchiveResult(program, listing, record_index, file_name, Archiver::kPkunzip);
    } else if (ending == "ARJ" && !config.ArjPath().empty()) {
      result = ArchiveResult(program, listing, record_index, file_name, Archiver::kArj);
    } else if (ending == "LZH" && !config.LharcPath().empty()) {
      result = ArchiveResult(program, listing, record_index, file_name, Archiver::kLharc);
    } else if (ending == "ZIP") {
      result = ReportCannotProcess(program, file_name, NoArchiverPath("PKUNZIP.EXE"));
    } else if (ending == "ARJ") {
      result = ReportCannotProcess(program, file_name, NoArchiverPath("ARJ.EXE"));
    } else if (ending == "LZH") {
      result = ReportCannotProcess(program, file_name, NoArchiverPath("LHARC.EXE"));
    } else {
      result = ReportCannotProcess(program, file_name, "not a module nor a ZIP, ARJ or LZH archive");
    }
    EndJournalUnit(program);
    EmptyTempDir(program, /*tell_foreign=*/false);
    program.log.EndEntry(result);
  }
  program.read_ahead.Stop();
  SyncJournal(program);
  dos::CheckIo(listing.Sync(), "flushing", path);
  dos::CheckIo(listing.Close(), "closing", path);
}

}  // namespace tunelore
