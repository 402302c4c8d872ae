#pragma once
// One run of tunelore: the settings it was started with, the services it works through and
// the walk's state. Every step is a plain procedure over these.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "common/problem.h"
#include "common/short_text.h"
#include "crt/console.h"
#include "dos/dos.h"
#include "dos/file.h"
#include "dos/journal.h"
#include "host/process.h"
#include "host/clock.h"
#include "renegade/dir_record.h"
#include "renegade/extended_texts.h"
#include "renegade/file_base_record.h"
#include "renegade/layout_detection.h"
#include "modules/mod_header.h"
#include "modules/module_read_ahead.h"
#include "settings/settings.h"
#include "tunelore/module_rules.h"
#include "tunelore/run_log.h"

namespace tunelore {

using common::Text;

// Read once in main before the run starts; nothing in the run changes them.
struct Settings {
  common::ConfigRecord config{};  // TUNELORE.CFG's record
  std::uint8_t process_mode = 0;  // ProcessMode
  bool plain_output = false;      // the console writes plain lines: not a terminal
  const ModuleRules* formats = &ModRules();  // with --all-formats, AllFormatRules()
  renegade::LinesSetting extended_lines{};  // EXTENDED.DAT's lines as set
  int backup_generations = settings::kDefaultGenerations;  // earlier backups kept
  int read_ahead_window = settings::kDefaultReadAhead;     // entries whose modules are opened ahead
  dos::JournalLimits journal_limits{};  // no setting: a test makes groups small to cut between them
};

// The world the run works on.
struct Services {
  dos::Dos& dos;
  crt::Console& console;
  host::ProcessRunner& runner;
  const host::Clock& clock;
  RunLog& log;  // what happened to each entry
};

struct Program : Services {
  // A constructor rather than aggregate initialisation, so that std::optional::emplace works
  // with every compiler of C++20 (clang 14 has no parenthesised aggregate initialisation).
  Program(const Services& services, const Settings& run_settings) : Services(services), settings(run_settings) {}

  const Settings& settings;

  // The walk's state.
  Text listing_name{};            // ListingName: word 1 as typed
  Text listing_also_tried{};      // word 1 + ".DIR", when neither names a file
  Text start_dir{};               // StartDir
  Text backup_dir{};              // BackupDir
  Text temp_dir{};                // TempDir
  bool temp_may_hold_files = true;  // false from emptying temp until the next archiver runs
  Text area_dir{};                // AreaDir, set by FindFileArea
  // The folder of the listing and its .EXT file: the data path, or AreaDir for an area of
  // 221-byte FBASES.DAT records with FADirDLPath set.
  Text listing_dir{};
  renegade::FileBaseLayout file_bases = renegade::FileBaseLayout::k237;  // FBASES.DAT's records

  // The three take the run's layouts from ChooseLayouts before the backup.
  renegade::RecordLayouts layouts{};
  renegade::DirRecord dir_record{};  // the listing record the walk read last
  // The extended texts of the generation chosen; their file is open from its first use to
  // the end of the area (EXTENDED.DAT: of the run).
  std::unique_ptr<renegade::ExtendedTexts> texts = renegade::TextsOf({});
  modules::ModSummary mod_summary{};          // what the last module's header gave
  dos::Journal journal{};            // every record write of the run goes through it
  dos::File data_lock{};             // EXTENDED.DAT or FBASES.DAT, held locked for the whole run
  std::vector<std::uint8_t> module_buffer{};  // the one bounded read of a module
  modules::ModuleReadAhead read_ahead{};     // the next entries' modules, opened before their turn
  int failed_archives = 0;           // archives the walk could not unpack
};

// An orderly stop: its message has been shown on the console and goes into the run log's
// "stopped:" line; main ends the program with the exit code.
using common::Stop;

inline constexpr int kOrderlyStopCode = 1;
// An unknown option: nothing was read or created.
inline constexpr int kCommandLineCode = 2;
// An input/output failure ends with its DOS error number, but file not found (2) with path not
// found (3): code 2 is the command line's.
inline int IoFailureCode(dos::DosError error) {
  return error == dos::DosError::kFileNotFound ? dos::Number(dos::DosError::kPathNotFound) : dos::Number(error);
}
// A run that walked to its end but could not unpack every archive; no DOS or run-time error
// number that an input/output report carries.
inline constexpr int kArchiveFailureCode = 110;

}  // namespace tunelore
