#include "tunelore/run_journal.h"

#include <string>

#include "dos/journal.h"
#include "tunelore/choose_layouts.h"
#include "tunelore/color_write.h"
#include "tunelore/extended_file.h"

namespace tunelore {

namespace {

constexpr int kJournalPauseMs = 1000;

std::string Record(const dos::ReplayedRecord& record) {
  return std::string(record.text ? "the text at byte " : "record ") + std::to_string(record.index) + " of " + record.name;
}

// "1 record", "3 texts".
std::string Counted(int count, bool texts) {
  return std::to_string(count) + (texts ? " text" : " record") + (count == 1 ? "" : "s");
}

// One line for a lone record, as before; one line for each file otherwise.
void SayReplayed(Program& program, const std::vector<dos::ReplayedRecord>& records, dos::Replay outcome) {
  std::vector<std::string> files;
  std::vector<int> counts;
  std::vector<bool> texts;
  const dos::ReplayedRecord* lone = nullptr;
  for (const dos::ReplayedRecord& record : records) {
    if (record.outcome != outcome) continue;
    lone = &record;
    std::size_t i = 0;
    while (i < files.size() && files[i] != record.name) ++i;
    if (i == files.size()) {
      files.push_back(record.name);
      counts.push_back(0);
      texts.push_back(record.text);
    }
    ++counts[i];
  }
  if (!lone) return;
  const bool finished = outcome == dos::Replay::kFinished;
  if (files.size() == 1 && counts[0] == 1) {
    WriteMessage(program.console,
                 finished ? "^11Journal:^03 finished the write of ^11" + Record(*lone) + "^03 that a stopped run left cut short."
                          : "^12Journal:^04 " + Record(*lone) + " was changed after a stopped run wrote it; left as it is.",
                 program.settings.plain_output);
    return;
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string count = Counted(counts[i], texts[i]);
    const bool one = counts[i] == 1;
    WriteMessage(program.console,
                 finished ? "^11Journal:^03 wrote " + count + " of ^11" + files[i] + "^03 that a stopped run left unwritten."
                          : "^12Journal:^04 " + count + " of " + files[i] +
                                (one ? " was changed after a stopped run wrote it; left as it is."
                                     : " were changed after a stopped run wrote them; left as they are."),
                 program.settings.plain_output);
  }
}

Text BadPath(const Program& program) { return JournalPath(program) + ".bad"; }

// A journal the run does not take stays for the sysop to see, out of the way of later starts.
void MoveAside(Program& program, const std::string& why) {
  const Text path = JournalPath(program);
  const Text bad = BadPath(program);
  if (program.dos.Identity(bad.view())) dos::CheckIo(program.dos.Delete(bad.view()), "deleting", bad);
  dos::CheckIo(program.dos.Rename(path.view(), bad.view()), "renaming", path);
  program.console.WriteLn();
  WriteMessage(program.console, "^12Journal:^04 " + path.str() + " was not replayed: " + why + "; moved aside to " +
                                    bad.str() + ".",
               program.settings.plain_output);
  program.console.Pause(kJournalPauseMs);
}

// The files the journal may write: the areas' listings and their texts (EXTENDED.DAT, or
// each area's .EXT file), in the layouts they show.
std::vector<dos::JournalTarget> RunFiles(Program& program, const std::vector<FileArea>& areas) {
  std::vector<dos::JournalTarget> targets;
  auto add = [&](const Text& path, std::optional<std::size_t> record_size, std::size_t other_record_size) {
    if (auto identity = program.dos.Identity(path.view()))
      targets.push_back({path.str(), *identity, record_size, other_record_size});
  };
  bool shared_texts = false;
  std::optional<renegade::ExtendedLayout> told;
  for (const FileArea& area : areas) {
    const std::optional<JournalLayouts> layouts = LayoutsOf(program, area);
    if (!layouts) continue;
    const std::vector<Text> files = AreaFiles(program, area);
    add(files.front(), renegade::ListingRecordSize(layouts->listing), 0);
    if (layouts->texts == renegade::ExtendedLayout::kTextFile) {
      add(files.back(), std::nullopt, 0);
      continue;
    }
    shared_texts = true;
    if (layouts->texts) told = layouts->texts;
  }
  if (!shared_texts) return targets;
  using renegade::ExtendedLayout;
  if (told)
    add(program.paths.extended, renegade::ExtendedRecordSize(*told), 0);
  else
    add(program.paths.extended, renegade::ExtendedRecordSize(ExtendedLayout::kFourLines),
        renegade::ExtendedRecordSize(ExtendedLayout::kNineLines));
  return targets;
}

}  // namespace

Text JournalPath(const Program& program) {
  return program.paths.InStartDir("TUNELORE.JNL");
}

void ReplayLeftJournal(Program& program, const std::vector<FileArea>& areas) {
  const Text path = JournalPath(program);
  if (!program.dos.Identity(path.view())) return;
  auto journal = program.dos.OpenOwn(path.view(), dos::Dos::Own::kOpen);
  if (!journal) {
    if (journal.error() != dos::DosError::kAccessDenied) dos::CheckIo(journal.error(), "opening", path);
    const std::uint64_t names = program.dos.WhyRefused(path.view()).names;
    MoveAside(program, names > 1 ? "it is a file with " + std::to_string(names) + " names (hard links)" : "it is no ordinary file");
    return;
  }
  const std::vector<dos::JournalTarget> targets = RunFiles(program, areas);
  auto report = dos::ReplayJournal(program.dos, *journal, targets);
  if (!report) dos::CheckIo(report.error(), "writing what the journal holds from", path);
  dos::CheckIo(journal->Close(), "closing", path);
  if (report->refused) {
    MoveAside(program, report->why);
    return;
  }
  if (report->records.empty()) return;
  program.console.WriteLn();
  SayReplayed(program, report->records, dos::Replay::kFinished);
  SayReplayed(program, report->records, dos::Replay::kChangedSince);
  program.console.Pause(kJournalPauseMs);
}

void StartJournal(Program& program) {
  const Text path = JournalPath(program);
  auto created = program.dos.OpenOwn(path.view(), dos::Dos::Own::kCreate);
  if (!created) dos::CheckIo(created.error(), "creating", path);
  program.journal = dos::Journal(std::move(*created), path.str(), &program.clock, program.settings.journal_limits);
}

void EndJournalUnit(Program& program) {
  const dos::DosError ended = program.journal.EndUnit();
  if (ended != dos::DosError::kNone) dos::CheckIo(ended, "writing", Text(program.journal.failed_name()));
}

void SyncJournal(Program& program) {
  const dos::DosError synced = program.journal.Checkpoint();
  if (synced != dos::DosError::kNone) dos::CheckIo(synced, "flushing", Text(program.journal.failed_name()));
}

void EndJournal(Program& program) {
  const Text path = JournalPath(program);
  dos::CheckIo(program.journal.Close(), "closing", path);
  dos::CheckIo(program.dos.Delete(path.view()), "deleting", path);
}

void EndJournalAfterStop(Program& program) {
  if (!program.journal.is_open() || program.journal.Checkpoint() != dos::DosError::kNone) return;
  if (program.journal.Close() != dos::DosError::kNone) return;
  static_cast<void>(program.dos.Delete(JournalPath(program).view()));
}

}  // namespace tunelore
