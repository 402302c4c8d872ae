#include "tunelore/driver.h"

#include "tunelore/backup.h"
#include "tunelore/color_write.h"
#include "tunelore/data_lock.h"
#include "tunelore/file_area.h"
#include "tunelore/layout_detection.h"
#include "tunelore/load_config.h"
#include "tunelore/process_mode.h"
#include "tunelore/run_journal.h"
#include "tunelore/screens.h"
#include "tunelore/text_helpers.h"
#include "tunelore/walk.h"

namespace tunelore {

namespace {

// Two runs from one start directory would empty each other's temp directory.
dos::DirectoryLock LockTempDir(Program& program) {
  auto lock = program.dos.LockDirectory(program.temp_dir.view());
  if (!lock) {
    ColorWriteLn(program.console, Text("^12Error!^04  Another run is using ^12") + program.temp_dir + "^04.");
    throw Stop{kOrderlyStopCode};
  }
  return std::move(*lock);
}

// The usage text says the .DIR extension may be left off: a word without an extension that
// names no file is taken with ".DIR" added, for the listing and its lookup alike.
Text ListingWord(Program& program, const std::string& word) {
  const std::size_t name_start = word.find_last_of("\\/:");
  const std::string_view name =
      name_start == std::string::npos ? std::string_view(word) : std::string_view(word).substr(name_start + 1);
  const Text typed(word);
  if (name.empty() || name.find('.') != std::string_view::npos) return typed;
  if (program.dos.Open((program.config.DataPath() + typed).view())) return typed;
  const Text with_extension = typed + ".DIR";
  if (!program.dos.Open((program.config.DataPath() + with_extension).view())) return typed;
  return with_extension;
}

}  // namespace

void RunTunelore(Program& program, const std::vector<std::string>& words) {
  program.listing_name = words[0];
  program.process_mode = ParseProcessMode(words[1]);

  LoadConfig(program);
  program.log.Open(program.dos);

  program.start_dir = program.dos.CurrentDir();
  EnterWorkDir(program, "\\backup", program.backup_dir);
  EnterWorkDir(program, "\\temp", program.temp_dir);
  const dos::DirectoryLock temp_lock = LockTempDir(program);
  // DataPath may be relative: it counts from TempDir, where the run works.
  program.listing_name = ListingWord(program, words[0]);
  LockDataDir(program);
  // What a killed run left half written is finished before the backup copies it.
  ReplayLeftJournal(program);

  ChooseLayouts(program);
  BackupData(program);
  StartJournal(program);
  FindFileArea(program, UpperText(program.listing_name));
  WalkListing(program, program.listing_name);
  SyncExtended(program);
  EndJournal(program);
  Farewell(program);
}

}  // namespace tunelore
