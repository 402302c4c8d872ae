#include "tunelore/archive_run.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_helpers.h"
#include "dos/dos_path.h"
#include "tunelore/color_write.h"
#include "tunelore/description_update.h"
#include "tunelore/module_analysis.h"
#include "tunelore/run_journal.h"

namespace tunelore {

namespace {

enum class Archiver { kPkunzip, kArj, kLharc };

// What became of one listed archive. Every result but kUnpacked counts as a failed archive.
struct ArchiveOutcome {
  enum Result { kUnpacked, kTooLong, kNotStarted, kFailed };
  Result result = kUnpacked;
  std::string problem;   // why: for kNotStarted the DOS error, for kFailed what the archiver wrote
  std::string archiver;  // the archiver's DOS path
  int exit_code = 0;     // kFailed: the archiver's exit code
};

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
std::string UncutText(std::initializer_list<std::string_view> parts) {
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
  // The last line the archiver wrote, for the run log.
  if (const std::string_view said = common::LastLine(outcome.problem, " \t\r\n"); !said.empty())
    detail += ": " + std::string(said);
  return {Outcome::kArchiverFailed, std::move(detail)};
}

// The ordinary files that the search of TempDir returns, hidden ones and directories left out.
std::vector<dos::DirEntry> ScratchFiles(Program& program) {
  auto entries = program.dos.Find("*.*", dos::attr::kArchive);
  if (!entries) dos::CheckIo(entries.error(), "searching", program.paths.temp_dir);
  return *entries;
}

// Archivers keep DOS's read-only attribute; the unpacked files are our scratch copies, and a
// read-only one could be neither opened in mode 2 (the module) nor deleted afterwards.
void MakeWritable(Program& program, const dos::DirEntry& entry) {
  if (entry.attributes & dos::attr::kReadOnly)
    dos::CheckIo(program.dos.ClearReadOnly(entry.name), "changing attributes of",
            Text(dos::JoinDosPath(program.paths.temp_dir.view(), entry.name)));
}

// Starts the archiver on the area's listed archive in TempDir and waits for it; an archive
// whose program path or command tail would be longer than a short text is not started.
ArchiveOutcome RunArchiver(Program& program, const FileArea& walked, const Text& file_name, Archiver archiver) {
  const Text cleaned = common::CleanName(file_name);
  const common::ConfigRecord& config = program.settings.config;
  std::string path;
  std::string tail;
  const std::string_view area = walked.area_dir.view();
  // The archiver looks temp up afresh: by its host names, an alias in it could lead to a
  // sibling made since the run held it.
  const dos::Result<std::string> spelled_temp = program.dos.SpelledPath(program.paths.temp_dir.view());
  const std::string_view temp = spelled_temp ? std::string_view(*spelled_temp) : program.paths.temp_dir.view();
  switch (archiver) {
    case Archiver::kPkunzip:
      path = UncutText({config.PkunzipPath().view(), "PKUNZIP.EXE"});
      tail = UncutText({area, cleaned.view(), " ", temp});
      break;
    case Archiver::kArj:
      path = UncutText({config.ArjPath().view(), "ARJ.EXE"});
      tail = UncutText({"e ", area, cleaned.view(), " ", temp});
      break;
    case Archiver::kLharc:
      path = UncutText({config.LharcPath().view(), "LHARC.EXE"});
      // The original's command line, byte for byte: AreaDir ends in a backslash already.
      tail = UncutText({"e ", area, "\\", cleaned.view()});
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

// Hands the first module that the search of TempDir returns (by NamesModule) to ProcessModule
// for the entry; nothing when TempDir holds none.
std::optional<EntryResult> FindExtractedModule(Program& program, const Entry& entry) {
  for (const auto& scratch : ScratchFiles(program)) {
    if (!scratch.foreign && NamesModule(program, scratch.name)) {
      MakeWritable(program, scratch);
      return ProcessModule(program, entry, Text(dos::JoinDosPath(program.paths.temp_dir.view(), scratch.name)));
    }
  }
  return std::nullopt;
}

// What an archive entry came to: its module's result, else why there was none.
EntryResult ArchiveResult(Program& program, const Entry& entry, const Text& file_name, Archiver archiver) {
  const ArchiveOutcome outcome = RunArchiver(program, entry.area, file_name, archiver);
  if (outcome.result != ArchiveOutcome::kUnpacked)
    return ReportArchiveFailure(program, file_name, outcome);
  if (auto result = FindExtractedModule(program, entry)) return *result;
  return {Outcome::kNoModule, {}};
}

std::string NoArchiverPath(std::string_view archiver) {
  return "no " + std::string(archiver) + " directory in TUNELORE.CFG";
}

}  // namespace

void EmptyTempDir(Program& program, bool tell_foreign) {
  // Only an archiver writes into temp, and the lock on it keeps other runs out: emptied once
  // and no child run since, it is still empty.
  if (!program.temp_may_hold_files) return;
  for (const auto& entry : ScratchFiles(program)) {
    // A link or a second name of another file is none of the run's scratch files.
    if (entry.foreign) {
      if (tell_foreign)
        WriteMessage(program.console,
                     "^12" + dos::JoinDosPath(program.paths.temp_dir.view(), entry.name) +
                         "^04 is a symbolic link or a file with more than one name, no file of this run; left as it is: remove it.",
                     program.settings.plain_output);
      continue;
    }
    MakeWritable(program, entry);
    dos::CheckIo(program.dos.Delete(entry.name), "deleting", Text(dos::JoinDosPath(program.paths.temp_dir.view(), entry.name)));
  }
  program.temp_may_hold_files = false;
}

EntryResult ArchiveEntryResult(Program& program, const Entry& entry, const Text& file_name) {
  const common::ConfigRecord& config = program.settings.config;
  const Text ending = common::LastThree(file_name);
  if (ending == "ZIP" && !config.PkunzipPath().empty()) return ArchiveResult(program, entry, file_name, Archiver::kPkunzip);
  if (ending == "ARJ" && !config.ArjPath().empty()) return ArchiveResult(program, entry, file_name, Archiver::kArj);
  if (ending == "LZH" && !config.LharcPath().empty()) return ArchiveResult(program, entry, file_name, Archiver::kLharc);
  if (ending == "ZIP") return ReportCannotProcess(program, file_name, NoArchiverPath("PKUNZIP.EXE"));
  if (ending == "ARJ") return ReportCannotProcess(program, file_name, NoArchiverPath("ARJ.EXE"));
  if (ending == "LZH") return ReportCannotProcess(program, file_name, NoArchiverPath("LHARC.EXE"));
  return ReportCannotProcess(program, file_name, "not a module nor a ZIP, ARJ or LZH archive");
}

}  // namespace tunelore
