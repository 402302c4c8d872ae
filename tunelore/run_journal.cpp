#include "tunelore/run_journal.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "dos/dos_path.h"
#include "dos/journal.h"
#include "tunelore/choose_layouts.h"
#include "tunelore/color_write.h"
#include "tunelore/extended_file.h"
#include "renegade/file_base_record.h"
#include "renegade/layout_detection.h"
#include "tunelore/file_area.h"

namespace tunelore {

namespace {

constexpr int kJournalPauseMs = 1000;
// Journals moved aside are kept up to this many; a start beyond them leaves the journal.
constexpr int kMostBadJournals = 999;

// The parts one after the other: one string made by appends, not by a chain of sums.
std::string Parts(std::initializer_list<std::string_view> parts) {
  std::string made;
  for (std::string_view part : parts) made += part;
  return made;
}

// "record 5 of C:\MODS.DIR", "the text at byte 34 of C:\MODS.EXT".
std::string Record(const dos::ReplayedRecord& record) {
  return Parts({record.text ? "the text at byte " : "record ", std::to_string(record.index), " of ", record.name});
}

// "1 record", "3 texts".
std::string Counted(int count, bool texts) {
  return Parts({std::to_string(count), texts ? " text" : " record", count == 1 ? "" : "s"});
}

// One line for a lone record, as before; one line for each file otherwise.
void SayReplayed(Program& program, const std::vector<dos::ReplayedRecord>& records, dos::Replay outcome) {
  std::vector<const dos::ReplayedRecord*> files;  // the first record of each file
  std::vector<int> counts;
  for (const dos::ReplayedRecord& record : records) {
    if (record.outcome != outcome) continue;
    std::size_t i = 0;
    while (i < files.size() && files[i]->name != record.name) ++i;
    if (i == files.size()) {
      files.push_back(&record);
      counts.push_back(0);
    }
    ++counts[i];
  }
  const bool finished = outcome == dos::Replay::kFinished;
  const bool lone = files.size() == 1 && counts[0] == 1;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string what = lone ? Record(*files[i]) : Counted(counts[i], files[i]->text) + " of ";
    const std::string_view name = lone ? std::string_view() : std::string_view(files[i]->name);
    std::string said;
    if (finished)
      said = Parts({"^11Journal:^03 ", lone ? "finished the write of ^11" : "wrote ", what, lone ? "" : "^11", name,
                    lone ? "^03 that a stopped run left cut short." : "^03 that a stopped run left unwritten."});
    else
      said = Parts({"^12Journal:^04 ", what, name,
                    counts[i] == 1 ? " was changed after a stopped run wrote it; left as it is."
                                   : " were changed after a stopped run wrote them; left as they are."});
    WriteMessage(program.console, said, program.settings.plain_output);
  }
}

// The first of TUNELORE.JNL.bad, .bad2, .bad3 ... that names nothing yet: earlier ones stay.
std::optional<Text> FreeBadPath(Program& program) {
  const Text path = JournalPath(program);
  for (int number = 1; number <= kMostBadJournals; ++number) {
    const Text bad = path + ".bad" + (number == 1 ? std::string() : std::to_string(number));
    if (!program.dos.Identity(bad.view())) return bad;
  }
  return std::nullopt;
}

// A journal the run does not take stays for the sysop to see, out of the way of later starts;
// nothing of it is written. One that cannot be moved is named, with what to do.
void MoveAside(Program& program, const std::string& why) {
  const Text path = JournalPath(program);
  const std::optional<Text> bad = FreeBadPath(program);
  const dos::DosError moved = bad ? program.dos.Rename(path.view(), bad->view()) : dos::DosError::kAccessDenied;
  program.console.WriteLn();
  const std::string said =
      moved == dos::DosError::kNone
          ? Parts({"^12Journal:^04 ", path.view(), " was not replayed: ", why, "; moved aside to ", bad->view(), "."})
          : Parts({"^12Journal:^04 ", path.view(), " was not replayed: ", why, ", and it cannot be moved aside (",
                   dos::Meaning(moved),
                   "); nothing of it was written. Move it out of the start directory or delete it."});
  WriteMessage(program.console, said, program.settings.plain_output);
  program.console.Pause(kJournalPauseMs);
}

// The files the journal may write, and what the listings among them point into.
struct ReplayFiles {
  std::vector<dos::JournalTarget> targets;
  struct Listing {
    std::size_t target;
    renegade::ListingLayout layout;
    std::optional<std::size_t> texts;  // its texts' target, where that file is there
    // The texts' layout where it is known; else EXTENDED.DAT's records may be of four lines
    // or of nine, as the entries write them.
    std::optional<renegade::ExtendedLayout> texts_layout;
  };
  std::vector<Listing> listings;
};

// The areas a stopped run may have written: the run's, and every other of this data
// directory (the same lock covers them all).
std::vector<FileArea> AreasOfTheData(Program& program, const std::vector<FileArea>& run_areas) {
  std::vector<FileArea> areas = run_areas;
  const Text bases = program.paths.file_bases;
  if (!program.dos.Identity(bases.view())) return areas;
  for (FileArea& area : ReadFileAreas(program))
    if (area.name != renegade::kUnusedAreaName && !LeavesDataDir(area.listing_name)) areas.push_back(std::move(area));
  return areas;
}

// EXTENDED.DAT's layout where its size tells it, as the layout check reads a size: whole
// records of one kind and not of the other.
std::optional<renegade::ExtendedLayout> LayoutBySize(Program& program) {
  using renegade::ExtendedLayout;
  auto opened = program.dos.Open(program.paths.extended.view());
  if (!opened) return std::nullopt;
  auto size = opened->Size();
  if (!size || *size == 0) return std::nullopt;
  const bool four = *size % renegade::ExtendedRecordSize(ExtendedLayout::kFourLines) == 0;
  const bool nine = *size % renegade::ExtendedRecordSize(ExtendedLayout::kNineLines) == 0;
  if (four == nine) return std::nullopt;
  return four ? ExtendedLayout::kFourLines : ExtendedLayout::kNineLines;
}

// The areas' listings and their texts (EXTENDED.DAT, or each area's .EXT file), in the
// layouts they show; a cut may have torn a record the replay mends, so the layout check
// proper comes after it.
ReplayFiles RunFiles(Program& program, const std::vector<FileArea>& run_areas) {
  using renegade::ExtendedLayout;
  ReplayFiles files;
  auto add = [&](const Text& path, std::optional<std::size_t> record_size,
                 std::size_t other) -> std::optional<std::size_t> {
    auto identity = program.dos.Identity(path.view());
    if (!identity) return std::nullopt;
    for (std::size_t i = 0; i < files.targets.size(); ++i)
      if (files.targets[i].identity == *identity) return i;
    files.targets.push_back({path.str(), *identity, record_size, other});
    return files.targets.size() - 1;
  };
  std::optional<ExtendedLayout> told;
  for (const FileArea& area : AreasOfTheData(program, run_areas)) {
    const std::optional<JournalLayouts> layouts = LayoutsOf(program, area);
    if (!layouts) continue;
    const std::vector<Text> area_files = AreaFiles(program, area);
    const std::optional<std::size_t> listing = add(area_files.front(), renegade::ListingRecordSize(layouts->listing), 0);
    if (!listing) continue;
    if (layouts->texts == ExtendedLayout::kTextFile) {
      files.listings.push_back({*listing, layouts->listing, add(area_files.back(), std::nullopt, 0), layouts->texts});
      continue;
    }
    if (layouts->texts) told = layouts->texts;
    files.listings.push_back({*listing, layouts->listing, std::nullopt, std::nullopt});
  }
  if (!told) told = LayoutBySize(program);
  std::optional<std::size_t> texts;
  for (ReplayFiles::Listing& listing : files.listings) {
    if (listing.texts_layout == ExtendedLayout::kTextFile) continue;
    if (!texts)
      texts = told ? add(program.paths.extended, renegade::ExtendedRecordSize(*told), 0)
                   : add(program.paths.extended, renegade::ExtendedRecordSize(ExtendedLayout::kFourLines),
                         renegade::ExtendedRecordSize(ExtendedLayout::kNineLines));
    listing.texts = texts;
    listing.texts_layout = told;
  }
  return files;
}

// Why a listing record the plan writes would point outside its texts as the plan leaves
// them, under every layout they may have; none when every one points inside.
std::optional<std::string> PointsOutside(Program& program, const dos::ReplayPlan& plan, const ReplayFiles& files) {
  using renegade::ExtendedLayout;
  auto planned = [&](std::size_t target) -> const dos::PlannedFile* {
    for (const dos::PlannedFile& file : plan.files)
      if (file.target == &files.targets[target]) return &file;
    return nullptr;
  };
  auto size_of = [&](std::size_t target) -> std::uint64_t {
    if (const dos::PlannedFile* file = planned(target)) return file->size;
    auto opened = program.dos.Open(files.targets[target].name);
    auto size = opened ? opened->Size() : dos::Result<std::uint64_t>(opened.error());
    return size ? *size : 0;
  };
  for (const dos::PlannedRecord& record : plan.records) {
    if (record.outcome != dos::Replay::kFinished) continue;
    const dos::JournalTarget* target = plan.files[record.file].target;
    for (const ReplayFiles::Listing& listing : files.listings) {
      if (&files.targets[listing.target] != target) continue;
      std::vector<ExtendedLayout> layouts{ExtendedLayout::kFourLines, ExtendedLayout::kNineLines};
      const dos::PlannedFile* texts = listing.texts ? planned(*listing.texts) : nullptr;
      if (listing.texts_layout) layouts = {*listing.texts_layout};
      else if (texts) layouts = {texts->record_size == renegade::ExtendedRecordSize(ExtendedLayout::kNineLines)
                                     ? ExtendedLayout::kNineLines : ExtendedLayout::kFourLines};
      const std::uint64_t index = record.offset / *target->record_size;
      const std::uint64_t size = listing.texts ? size_of(*listing.texts) : 0;
      common::Problem outside;  // under the first layout, where it is outside under every one
      for (ExtendedLayout layout : layouts) {
        const common::Problem here = renegade::PointerOutside(record.bytes, index, {listing.layout, layout}, size);
        if (!here) {
          outside.reset();
          break;
        }
        if (!outside) outside = here;
      }
      if (outside) return Parts({"after it, ", target->name, "'s ", *outside});
    }
  }
  return std::nullopt;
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
    if (journal.error() != dos::DosError::kAccessDenied) {
      MoveAside(program, "it cannot be opened (" + std::string(dos::Meaning(journal.error())) + ")");
      return;
    }
    const std::uint64_t names = program.dos.WhyRefused(path.view()).names;
    MoveAside(program, names > 1 ? "it is a file with " + std::to_string(names) + " names (hard links)" : "it is no ordinary file");
    return;
  }
  const ReplayFiles files = RunFiles(program, areas);
  auto report = dos::ReplayJournal(program.dos, *journal, files.targets, [&](const dos::ReplayPlan& plan) {
    return PointsOutside(program, plan, files);
  });
  static_cast<void>(journal->Close());
  if (!report) dos::CheckIo(report.error(), "writing what the journal holds from", path);
  if (report->fault != dos::EntryFault::kNone || report->refused) {
    MoveAside(program, report->refused ? report->why : std::string(dos::Meaning(report->fault)));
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
  // An end signal writes out what it holds, as the log reported it written.
  program.journal.ArmForSignals();
}

void EndJournalUnit(Program& program) {
  const dos::DosError ended = program.journal.EndUnit();
  // The failed write may concern another file than the journal, so the name in the report comes
  // from failed_name, not from JournalPath.
  if (ended != dos::DosError::kNone) dos::CheckIo(ended, "writing", Text(program.journal.failed_name()));
}

void WriteHeldRecords(Program& program) {
  if (!program.journal.is_open()) return;
  const dos::DosError written = program.journal.Flush();
  if (written != dos::DosError::kNone) dos::CheckIo(written, "writing", Text(program.journal.failed_name()));
}

void PauseAfterWrites(Program& program, int milliseconds) {
  WriteHeldRecords(program);
  program.console.Pause(milliseconds);
}

void SyncJournal(Program& program) {
  const dos::DosError synced = program.journal.Checkpoint();
  if (synced != dos::DosError::kNone) dos::CheckIo(synced, "flushing", Text(program.journal.failed_name()));
}

void EndJournal(Program& program) {
  const Text path = JournalPath(program);
  // The order matters: a failed close stops the run before the delete, and the file stays for the
  // next start's ReplayLeftJournal.
  dos::CheckIo(program.journal.Close(), "closing", path);
  dos::CheckIo(program.dos.Delete(path.view()), "deleting", path);
}

void EndJournalAfterStop(Program& program) {
  // The run may have stopped before StartJournal, so is_open comes first. Failures return quietly,
  // since a stop is already under way. If the checkpoint fails, the journal file must stay: the
  // next start can still finish the writes from it.
  if (!program.journal.is_open() || program.journal.Checkpoint() != dos::DosError::kNone) return;
  if (program.journal.Close() != dos::DosError::kNone) return;
  // A failed delete is ignored; the next start then finds the file and goes through the replay.
  static_cast<void>(program.dos.Delete(JournalPath(program).view()));
}

}  // namespace tunelore
