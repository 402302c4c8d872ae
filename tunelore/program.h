#pragma once
// The program-wide values of one run of tunelore and the world it works on. Every step is a
// plain procedure over this record.

#include <cstdint>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "common/short_text.h"
#include "crt/console.h"
#include "dos/dos.h"
#include "dos/file.h"
#include "dos/journal.h"
#include "host/process.h"
#include "renegade/dir_record.h"
#include "renegade/extended_record.h"
#include "modules/mod_header.h"
#include "modules/module_read_ahead.h"
#include "tunelore/run_log.h"

namespace tunelore {

using common::Text;

// Earlier backups kept when TUNELORE_BACKUP_GENERATIONS does not say.
inline constexpr int kDefaultGenerations = 5;

struct Program {
  // A constructor rather than aggregate initialisation, so that std::optional::emplace works
  // with every compiler of C++20 (clang 14 has no parenthesised aggregate initialisation).
  Program(dos::Dos& dos_layer, crt::Console& console_out, host::ProcessRunner& process_runner)
      : dos(dos_layer), console(console_out), runner(process_runner) {}

  dos::Dos& dos;
  crt::Console& console;
  host::ProcessRunner& runner;

  bool plain_output = false;  // the console writes plain lines: not a terminal

  common::ConfigRecord config{};
  Text listing_name{};            // ListingName: word 1 as typed
  Text listing_also_tried{};      // word 1 + ".DIR", when neither names a file
  std::uint8_t process_mode = 0;  // ProcessMode
  bool all_formats = false;       // --all-formats: every module format the library reads
  Text start_dir{};               // StartDir
  Text backup_dir{};              // BackupDir
  Text temp_dir{};                // TempDir
  bool temp_may_hold_files = true;  // false from emptying temp until the next archiver runs
  Text area_dir{};                // AreaDir, set by FindFileArea
  std::string extended_lines_setting{};  // TUNELORE_EXTENDED_LINES, empty when not set
  int backup_generations = kDefaultGenerations;  // earlier backups kept

  // Both records take the run's layouts from ChooseLayouts before the backup.
  renegade::DirRecord dir_record{};            // the listing record the walk read last
  renegade::ExtendedRecord extended_record{};  // the EXTENDED.DAT record being described
  dos::RecordFile extended_file{};   // EXTENDED.DAT, open from its first use to the run's end
  modules::ModSummary mod_summary{};          // what the last module's header gave
  dos::Journal journal{};            // every record write of the run goes through it
  dos::File data_lock{};             // EXTENDED.DAT, held locked for the whole run
  std::vector<std::uint8_t> module_buffer{};  // the bounded read of a module, with --all-formats
  modules::ModuleReadAhead read_ahead{};     // the next entries' modules, opened before their turn
  int read_ahead_window = modules::ModuleReadAhead::kDefaultWindow;  // TUNELORE_READ_AHEAD
  RunLog log{};                      // what happened to each entry
  int failed_archives = 0;           // archives the walk could not unpack
};

// An orderly stop: the message has been shown; main ends the program with exit_code.
struct Stop {
  int exit_code;
  std::string reason = {};  // the message, for the run log's "stopped:" line
};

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
