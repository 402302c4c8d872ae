#include "tunelore/driver.h"

#include <algorithm>
#include <string>

#include "tunelore/backup.h"
#include "tunelore/color_write.h"
#include "tunelore/orderly_stop.h"
#include "dos/dos_path.h"
#include "tunelore/data_lock.h"
#include "tunelore/extended_file.h"
#include "renegade/file_base_record.h"
#include "tunelore/file_area.h"
#include "tunelore/choose_layouts.h"
#include "renegade/layout_detection.h"
#include "tunelore/run_journal.h"
#include "tunelore/screens.h"
#include "common/text_helpers.h"
#include "tunelore/walk.h"
#include "tunelore/work_folders.h"

namespace tunelore {

namespace {

// Two runs from one start directory would empty each other's temp directory.
dos::DirectoryLock LockTempDir(Program& program) {
  auto lock = program.dos.LockDirectory(program.paths.temp_dir.view());
  if (!lock) {
    StopWithOwnMessage(program, "^12Error!^04  Another run is using ^12" + program.paths.temp_dir.str() + "^04.");
  }
  return std::move(*lock);
}

// The usage text says the .DIR extension may be left off: a word without an extension that
// names no file is taken with ".DIR" added, for the listing and its lookup alike. The listing
// is in the data path.
FileArea ListingOfWord(Program& program, const std::string& word) {
  const std::string_view name = dos::LastComponent(word);
  const FileArea typed{{}, Text(word), {}, {}};
  if (name.empty() || name.find('.') != std::string_view::npos) return typed;
  // A file that is there but refused counts: its stop says why.
  const auto there = [&program](const FileArea& listing) {
    const Text path = program.paths.Listing(listing);
    return program.dos.Open(path.view()) || program.dos.WhyRefused(path.view()).kind != dos::Dos::Refusal::Kind::kNone;
  };
  if (there(typed)) return typed;
  const FileArea with_extension{{}, typed.listing_name + ".DIR", {}, {}};
  if (!there(with_extension)) return {{}, typed.listing_name, {}, {}, with_extension.listing_name};
  return with_extension;
}

// The log must be no file the run reads or writes: its lines would go into the data.
void CheckLogIsNoRunFile(Program& program, const std::vector<Text>& paths) {
  const std::optional<dos::FileIdentity> log = program.log.Identity();
  if (!log) return;
  for (const Text& path : paths) {
    auto identity = program.dos.Identity(path.view());
    if (!identity || *identity != *log) continue;
    program.log.Drop();
    StopOrderly(program, Text("^12Error!^04  The log ^12") + path + "^04 is a file this run reads or writes; " +
                             settings::kLog + " must name another.");
  }
}

// The files every run reads or writes, whatever its listings.
std::vector<Text> SharedRunFiles(Program& program) {
  return {program.paths.InStartDir(common::kConfigFileName), JournalPath(program), program.paths.file_bases,
          program.paths.extended};
}

// A listing of the releases of today is named by its area's FileName + ".DIR": a word
// without an extension is taken with ".DIR" added.
Text AreaListingWord(const std::string& word) {
  const std::size_t name_start = word.find_last_of("\\/:");
  const std::string_view name =
      name_start == std::string::npos ? std::string_view(word) : std::string_view(word).substr(name_start + 1);
  if (name.empty() || name.find('.') != std::string_view::npos) return Text(word);
  return Text(word) + ".DIR";
}

// The steps before the backup, shared by both kinds of run; the lock on TempDir is held by
// the caller until the run ends.
dos::DirectoryLock StartRun(Program& program) {
  program.log.Open(program.dos);

  program.paths.start_dir = program.dos.CurrentDir();
  EnterWorkDir(program, "backup", program.paths.backup_dir);
  // The copies go into a folder of the run's own, never through a link into another.
  if (program.dos.IsLink(program.paths.backup_dir.view()))
    StopWithOwnMessage(program, "^12Error!^04  " + program.paths.backup_dir.str() +
                                    " is a symbolic link: tunelore keeps its backups in a folder of its own there; "
                                    "put a folder in its place.  Nothing has been changed.");
  EnterWorkDir(program, dos::kTempDirName, program.paths.temp_dir);
  dos::DirectoryLock temp_lock = LockTempDir(program);
  // Held from here to the end: an alias in their paths never moves to a sibling made meanwhile.
  for (const Text& dir : {program.paths.start_dir, program.paths.backup_dir, program.paths.temp_dir, program.paths.data_path})
    static_cast<void>(program.dos.HoldDirectory(dir.view()));
  CheckLogIsNoRunFile(program, SharedRunFiles(program));
  LockDataDir(program);
  return temp_lock;
}

// The texts of the area walked last are still open. Gives the run's exit code.
int EndRun(Program& program, const FileArea& last) {
  SyncJournal(program);
  SyncTexts(program, last);
  CloseTexts(program, last);
  EndJournal(program);
  Farewell(program);
  // A run that could not unpack every archive says so, above any orderly stop of an area.
  return program.failed_archives > 0 ? kArchiveFailureCode : 0;
}

// The areas a run over every area walks: used ones whose listing opens, each listing once.
// The others are logged and passed over.
std::vector<FileArea> AreasToWalk(Program& program) {
  std::vector<FileArea> walked;
  std::vector<dos::FileIdentity> listings;  // of the areas walked: one file under two spellings is one
  for (FileArea& area : ReadFileAreas(program)) {
    const Text path = program.paths.Listing(area);
    if (area.name == renegade::kUnusedAreaName) {
      program.log.SkipListing(path.view(), std::string("unused area \"") + renegade::kUnusedAreaName + "\"");
      continue;
    }
    if (LeavesDataDir(area.listing_name)) {
      program.log.SkipListing(path.view(), "the area's base name is no plain file name");
      continue;
    }
    // A listing that is a link or a second name of another file is not walked: the run
    // writes only files of its own.
    auto opened = program.dos.OpenOwn(path.view(), dos::Dos::Own::kOpen);
    if (!opened) {
      const dos::Dos::Refusal refusal = program.dos.WhyRefused(path.view());
      program.log.SkipListing(path.view(), refusal.kind == dos::Dos::Refusal::Kind::kNotOwn
                                               ? "the listing is no file of the run's own: " + refusal.text
                                               : "listing not found (" + std::string(dos::Meaning(opened.error())) + ")");
      continue;
    }
    auto identity = opened->Identity();
    dos::CheckIo(identity.error(), "reading", path);
    CheckLogIsNoRunFile(program, AreaFiles(program, area));
    if (std::find(listings.begin(), listings.end(), *identity) != listings.end()) {
      program.log.SkipListing(path.view(), "the listing of an earlier area");
      continue;
    }
    listings.push_back(*identity);
    walked.push_back(std::move(area));
  }
  return walked;
}

// In the releases of today the area says where its listing is; in the earlier ones the area
// gives only its folder.
FileArea WithFoundArea(Program& program, const FileArea& listing) {
  const FileArea found = FindFileArea(program, common::UpperText(listing.listing_name));
  static_cast<void>(program.dos.HoldDirectory(found.area_dir.view()));
  return {found.name, listing.listing_name, found.area_dir, found.listing_dir, listing.also_tried};
}

}  // namespace

int RunTunelore(Program& program, const std::string& listing_word) {
  const dos::DirectoryLock temp_lock = StartRun(program);
  // DataPath may be relative: it counts from TempDir, where the run works.
  FileArea area = ListingOfWord(program, listing_word);

  ChooseFileBases(program);
  // In the releases of today the area says where its listing is: it is looked up first.
  bool area_first = program.file_bases == renegade::FileBaseLayout::k221;
  if (area_first) {
    area = WithFoundArea(program, {{}, AreaListingWord(listing_word), {}, {}});
  } else {
    // An earlier area that keeps its listing in its download path (EXTENDED.DAT stays in the
    // data path): the listing is the one of that name there, however its path was typed.
    const Text name(dos::LastComponent(AreaListingWord(listing_word).view()));
    if (std::optional<FileArea> found = AreaWithListingInAreaDir(program, common::UpperText(name))) {
      found->listing_name = name;
      static_cast<void>(program.dos.HoldDirectory(found->area_dir.view()));
      area = *found;
      area_first = true;
    }
  }
  CheckLogIsNoRunFile(program, AreaFiles(program, area));
  CheckWorkFolders(program);
  // What a stopped run left unwritten is written before the layouts are checked and the
  // backup copies the files.
  ReplayLeftJournal(program, {area});
  ChooseLayouts(program, area);
  StartTexts(program, program.layouts.extended);
  BackupData(program, {area});
  StartJournal(program);
  if (!area_first) area = WithFoundArea(program, area);
  WalkListing(program, area);
  return EndRun(program, area);
}

int RunAllAreas(Program& program) {
  program.log.CountAreas();
  const dos::DirectoryLock temp_lock = StartRun(program);
  ChooseFileBases(program);
  const std::vector<FileArea> areas = AreasToWalk(program);
  CheckWorkFolders(program);
  for (const FileArea& area : areas) static_cast<void>(program.dos.HoldDirectory(area.area_dir.view()));
  // Nothing is backed up or written until every listing's layout is clear.
  ReplayLeftJournal(program, areas);
  const renegade::ExtendedLayout texts = ChooseSharedLayouts(program, areas);
  BackupData(program, areas);
  StartJournal(program);
  int worst = 0;
  const FileArea* walked = nullptr;  // the area walked last
  for (const FileArea& area : areas) {
    // Each area's texts start afresh, as those of a run over that area alone.
    if (walked) CloseTexts(program, *walked);
    StartTexts(program, texts);
    walked = &area;
    // A log or a mail from cron says where one area ends and the next begins.
    if (program.settings.plain_output)
      program.console.WriteLn("Area: " + area.name.str() + " (" + program.paths.Listing(area).str() + ")");
    ChooseLayouts(program, area);
    try {
      WalkListing(program, area);
    } catch (const Stop& stop) {
      // The area's message stays a second on the screen before the next area clears it.
      program.log.Stopped(stop.message);
      PauseAfterWrites(program, 1000);
      worst = std::max(worst, stop.exit_code);
    }
  }
  const int end = EndRun(program, walked ? *walked : FileArea{});
  return end != 0 ? end : worst;
}

}  // namespace tunelore
