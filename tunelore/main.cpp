// tunelore: describes the MOD music modules of one Renegade file area (with --all-formats,
// the modules of every tracker format).

#include <cstdlib>
#include <iostream>
#include <optional>

#include "dos/command_words.h"
#include "crt/host_console.h"
#include "dos/dos.h"
#include "dos/start_here.h"
#include "tunelore/backup_generations.h"
#include "tunelore/color_write.h"
#include "tunelore/driver.h"
#include "tunelore/help_text.h"
#include "renegade/layout_detection.h"
#include "modules/module_formats.h"
#include "modules/module_read_ahead.h"
#include "tunelore/options.h"
#include "tunelore/orderly_stop.h"
#include "host/end_note.h"
#include "host/wall_clock.h"
#include "tunelore/screens.h"
#include "common/text_helpers.h"

namespace {

// A setting that is a whole number from 0 to most: its value, or fallback when it is not set;
// any other value is an orderly stop with a message.
int CountSetting(crt::Console& console, const char* name, int most, int fallback) {
  const char* setting = std::getenv(name);
  if (!setting) return fallback;
  if (const std::optional<int> value = common::ParseWholeNumber(setting, most)) return *value;
  tunelore::ColorWriteLn(console, std::string("^12Error!^04  ") + name + " must be a whole number from 0 to " +
                                      std::to_string(most) + ".");
  throw tunelore::Stop{tunelore::kOrderlyStopCode};
}

}  // namespace

int main(int argc, char** argv) {
  auto words = dos::CommandWords(argc, argv);
  const tunelore::RunOptions options = tunelore::TakeOptions(words);
  // Before anything is read or created, and before the terminal is taken.
  if (!options.unknown.empty()) {
    std::cerr << tunelore::UnknownOptionText(options.unknown);
    return tunelore::kCommandLineCode;
  }
  if (options.help || options.version) {
    std::cout << (options.help ? tunelore::HelpText() : tunelore::VersionText());
    return 0;
  }
  // An end signal leaves its stopped: line in the run log once the log is open.
  crt::SetEndSignalHook(host::WriteEndNote);
  auto host = crt::HostConsole::Open();
  crt::Console& console = host->console();
  host::HostWallClock clock;
  host::HostProcessRunner runner;
  std::unique_ptr<dos::Dos> dos_layer;
  // Outlives the run's stop: the log still has its last lines and the summary to write.
  std::optional<tunelore::Program> program;
  std::optional<dos::IoFailure> failure;
  int exit_code = 0;
  std::string stop_reason;  // an orderly stop's message; none for an end that is no stop
  try {
    if (words.size() < (options.all_areas ? 1u : 2u)) tunelore::ShowUsage(console);

    auto started = dos::StartHere();
    if (!started.dos) {
      tunelore::ColorWriteLn(console, "^12Error!^04  " + started.problem + ".");
      throw tunelore::Stop{tunelore::kOrderlyStopCode};
    }
    dos_layer = std::move(started.dos);
    program.emplace(*dos_layer, console, runner);
    program->plain_output = !host->on_terminal();
    if (const char* lines = std::getenv(renegade::kExtendedLinesSetting))
      program->extended_lines_setting = lines;
    program->all_formats = options.all_formats;
    if (options.all_formats) {
      if (const std::optional<std::string> problem = modules::ModuleLibraryProblem()) {
        tunelore::ColorWriteLn(console, "^12Error!^04  --all-formats needs the module library: " + *problem + ".");
        throw tunelore::Stop{tunelore::kOrderlyStopCode};
      }
    }
    program->backup_generations = CountSetting(console, tunelore::kGenerationsSetting, tunelore::kMostGenerations,
                                               program->backup_generations);
    program->read_ahead_window = CountSetting(console, modules::kReadAheadSetting,
                                              modules::ModuleReadAhead::kMaxWindow, program->read_ahead_window);
    program->log.Start(clock, tunelore::RunLogPath(std::getenv("TUNELORE_LOG")));
    if (options.all_areas) {
      tunelore::RunAllAreas(*program, words);
    } else {
      tunelore::RunTunelore(*program, words);
    }
  } catch (const tunelore::Stop& stop) {
    exit_code = stop.exit_code;
    stop_reason = stop.reason;
  } catch (const dos::IoFailure& caught) {
    failure = caught;
    exit_code = tunelore::IoFailureCode(caught.error);
  }
  console.Flush();
  host->Restore();
  std::string report;
  if (failure) {
    report = dos::IoErrorReport(failure->error, failure->operation, failure->file);
    std::cerr << report << std::endl;
    if (const std::string line = dos_layer ? tunelore::IoFailureLine(*dos_layer, *failure) : ""; !line.empty()) {
      std::cerr << line << std::endl;
      report += " " + line;
    }
  }
  if (program && program->log.begun()) {
    tunelore::RunLog& log = program->log;
    if (failure || !stop_reason.empty()) log.Stopped(failure ? report : stop_reason);
    const std::string summary = log.Summary(exit_code);
    if (const dos::DosError error = log.Finish(summary); error != dos::DosError::kNone)
      std::cerr << dos::IoErrorReport(error, "writing", log.path()) << std::endl;
    // A log or a mail from cron ends with what the run came to.
    if (!host->on_terminal()) {
      console.WriteLn(summary);
      console.Flush();
    }
  }
  return exit_code;
}
