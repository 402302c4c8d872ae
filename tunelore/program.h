#pragma once
// One run of tunelore: the settings it was started with, the services it works through, its
// paths and the state it keeps from start to end. Every step is a plain procedure over these.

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
#include "renegade/extended_texts.h"
#include "renegade/file_base_record.h"
#include "renegade/layout_detection.h"
#include "modules/module_read_ahead.h"
#include "settings/settings.h"
#include "tunelore/module_rules.h"
#include "tunelore/process_mode.h"
#include "tunelore/run_paths.h"
#include "tunelore/run_log.h"

namespace tunelore {

using common::Text;

// Read once in main before the run starts; nothing in the run changes them.
struct Settings {
  common::ConfigRecord config{};  // TUNELORE.CFG's record
  ProcessMode process_mode{};     // ProcessMode
  bool plain_output = false;      // the console writes plain lines: not a terminal
  const ModuleRules* formats = &ModRules();  // with --all-formats, AllFormatRules() or its like
  std::shared_ptr<const ModuleRules> formats_kept{};  // what formats points at, where the run made it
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

// The run's state; what belongs to one area or one entry is passed to the steps instead.
struct Program : Services {
  // A constructor rather than aggregate initialisation, so that std::optional::emplace works
  // with every compiler of C++20 (clang 14 has no parenthesised aggregate initialisation).
  Program(const Services& services, const Settings& run_settings)
      : Services(services), settings(run_settings), paths(run_settings.config.DataPath()) {}

  const Settings& settings;
  RunPaths paths;

  renegade::FileBaseLayout file_bases = renegade::FileBaseLayout::k237;  // FBASES.DAT's records
  // The layouts of the listing being walked, from ChooseLayouts before the backup.
  renegade::RecordLayouts layouts{};
  // The extended texts of the generation chosen for the run; their file is open from its
  // first use to the end of the area (EXTENDED.DAT: of the run).
  std::unique_ptr<renegade::ExtendedTexts> texts = renegade::TextsOf({});
  bool temp_may_hold_files = true;  // false from emptying temp until the next archiver runs
  dos::Journal journal{};            // every record write of the run goes through it
  dos::File data_lock{};             // EXTENDED.DAT or FBASES.DAT, held locked for the whole run
  std::vector<std::uint8_t> module_buffer{};  // the one bounded read of a module
  modules::ModuleReadAhead read_ahead{};     // the next entries' modules, opened before their turn
  int failed_archives = 0;           // archives the walk could not unpack
};

// An orderly stop, thrown by StopAfterMessage (orderly_stop.h) alone: its message has been
// shown on the console and goes into the run log's "stopped:" line; main ends the program
// with the exit code.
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
