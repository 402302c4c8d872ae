#include "tunelore/run_journal.h"

#include <string>

#include "dos/dos_path.h"
#include "dos/journal.h"
#include "tunelore/color_write.h"
#include "tunelore/io_check.h"

namespace tunelore {

namespace {

constexpr int kJournalPauseMs = 1000;

std::string Said(const dos::ReplayReport& report) {
  const std::string record = "record " + std::to_string(report.index) + " of " + report.name;
  switch (report.outcome) {
    case dos::Replay::kFinished:
      return "^11Journal:^03 finished the write of ^11" + record + "^03 that a stopped run left cut short.";
    case dos::Replay::kChangedSince:
      return "^12Journal:^04 " + record + " was changed after a stopped run wrote it; left as it is.";
    case dos::Replay::kMissing:
      return "^12Journal:^04 " + record + " cannot be opened; left as it is.";
    case dos::Replay::kNothing: break;
  }
  return {};
}

}  // namespace

Text JournalPath(const Program& program) {
  return Text(dos::JoinDosPath(program.start_dir.view(), "TUNELORE.JNL"));
}

void ReplayLeftJournal(Program& program) {
  const Text path = JournalPath(program);
  auto journal = program.dos.Open(path.view());
  if (!journal) return;
  auto report = dos::ReplayJournal(program.dos, *journal);
  if (!report) CheckIo(report.error(), "finishing the journal's write from", path);
  CheckIo(journal->Close(), "closing", path);
  if (report->outcome == dos::Replay::kNothing) return;
  program.console.WriteLn();
  WriteMessage(program.console, Said(*report), program.settings.plain_output);
  program.console.Pause(kJournalPauseMs);
}

void StartJournal(Program& program) {
  const Text path = JournalPath(program);
  auto created = program.dos.Create(path.view());
  if (!created) CheckIo(created.error(), "creating", path);
  program.journal = dos::Journal(std::move(*created));
}

void EndJournal(Program& program) {
  const Text path = JournalPath(program);
  CheckIo(program.journal.Close(), "closing", path);
  CheckIo(program.dos.Delete(path.view()), "deleting", path);
}

}  // namespace tunelore
