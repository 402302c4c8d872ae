// tunelore: describes the MOD music modules of one Renegade file area (with --all-formats,
// the modules of every tracker format).

#include <iostream>
#include <optional>

#include "dos/command_words.h"
#include "crt/host_console.h"
#include "dos/dos.h"
#include "tunelore/color_write.h"
#include "tunelore/driver.h"
#include "tunelore/help_text.h"
#include "modules/module_formats.h"
#include "tunelore/load_config.h"
#include "tunelore/options.h"
#include "tunelore/orderly_stop.h"
#include "host/end_note.h"
#include "tunelore/process_mode.h"
#include "host/clock.h"
#include "host/serving.h"
#include "tunelore/run_journal.h"
#include "settings/settings.h"
#include "settings/start_here.h"
#include "tunelore/screens.h"

namespace {

[[noreturn]] void StopWith(crt::Console& console, const std::string& problem, bool on_terminal) {
  tunelore::WriteMessage(console, "^12Error!^04  " + problem + ".", !on_terminal);
  throw tunelore::Stop{tunelore::kOrderlyStopCode, "Error!  " + problem + "."};
}

// Everything the run reads once before it starts; every setting is checked here, before
// anything is backed up. The log is started on the way, so that a missing TUNELORE.CFG is logged.
tunelore::Settings ReadSettings(tunelore::Services& services, const settings::Settings& environment,
                                const tunelore::RunOptions& options, const std::vector<std::string>& words,
                                bool on_terminal) {
  tunelore::Settings settings;
  settings.plain_output = !on_terminal;
  settings.extended_lines = {settings::kExtendedLines, renegade::LinesOfCount(environment.extended_lines),
                             environment.ProblemOf({settings::kExtendedLines})};
  if (options.all_formats) {
    if (const std::optional<std::string> problem = modules::ModuleLibraryProblem())
      StopWith(services.console, "--all-formats needs the module library: " + *problem, on_terminal);
    settings.formats = &tunelore::AllFormatRules();
  }
  // The archive limits are the adapters' to use; a wrong one is found here, not in every archive.
  // TUNELORE_EXTENDED_LINES too: a wrong value stops every run, whatever the BBS's release.
  if (const std::optional<std::string> problem =
          environment.ProblemOf({settings::kExtendedLines, settings::kBackupGenerations, settings::kReadAhead, settings::kArchiveMaxBytes,
                                 settings::kArchiveMaxEntries, settings::kArchiveSeconds}))
    StopWith(services.console, *problem, on_terminal);
  settings.backup_generations = environment.backup_generations;
  settings.read_ahead_window = environment.read_ahead_window;
  services.log.Start(services.clock, environment.log);
  settings.process_mode = tunelore::ProcessMode(tunelore::ParseProcessMode(words[options.all_areas ? 0 : 1]));
  settings.config = tunelore::LoadConfig(services, settings.plain_output);
  return settings;
}

// The archiver adapters installed with this tunelore: beside it in the build tree, in
// ../lib/tunelore/ once installed. A configured archiver that is one of these files is served
// by one unpacker for the whole run.
std::vector<std::string> OwnAdapters() {
  const std::string folder = host::OwnProgramFolder();
  std::vector<std::string> adapters;
  if (folder.empty()) return adapters;
  for (const char* place : {"/", "/../lib/tunelore/"})
    for (const char* name : {"PKUNZIP.EXE", "ARJ.EXE", "LHARC.EXE"}) adapters.push_back(folder + place + name);
  return adapters;
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  const settings::Settings environment = settings::Read(envp);
  auto words = dos::CommandWords(argc, argv);
  const tunelore::RunOptions options = tunelore::TakeOptions(words);
  // Before anything is read or created, and before the terminal is taken.
  if (!options.refused.empty()) {
    std::cerr << tunelore::RefusedCommandLineText(options.refused);
    return tunelore::kCommandLineCode;
  }
  if (options.help || options.version) {
    std::cout << (options.help ? tunelore::HelpText() : tunelore::VersionText());
    return 0;
  }
  // An end signal leaves its stopped: line in the run log once the log is open.
  crt::SetEndSignalHook(host::WriteEndNote);
  host::HostClock clock;
  auto host = crt::HostConsole::Open(clock, {.term = environment.term});
  crt::Console& console = host->console();
  // The limits are checked with the other settings before anything is done; a wrong one keeps
  // its default. The archive limits go to the unpacker on its command line; every child is
  // given our environment.
  std::vector<std::string> serve_args{std::string(host::kServeOption)};
  for (std::string& word : settings::ArchiveLimitWords(environment.archive_limits)) serve_args.push_back(std::move(word));
  host::ServingProcessRunner runner(OwnAdapters(), std::move(serve_args),
                                    static_cast<std::int64_t>(std::min<std::uint64_t>(environment.archive_seconds, 1ull << 40)) * 1000,
                                    clock, host::EnvironmentOf(envp));
  // Outlives the run's stop: the log still has its last lines and the summary to write.
  tunelore::RunLog log;
  std::unique_ptr<dos::Dos> dos_layer;
  // Outside the try, so that a stop can still write what the journal holds.
  std::optional<tunelore::Settings> settings;
  std::optional<tunelore::Program> program;
  std::optional<dos::IoFailure> failure;
  int exit_code = 0;
  std::string stop_reason;  // an orderly stop's message; none for an end that is no stop
  try {
    if (words.size() < (options.all_areas ? 1u : 2u)) tunelore::ShowUsage(console);

    auto started = settings::StartHere(environment);
    if (!started) StopWith(console, started.problem(), host->on_terminal());
    dos_layer = std::move(*started);
    dos_layer->UseClock(clock);
    tunelore::Services services{*dos_layer, console, runner, clock, log};
    settings = ReadSettings(services, environment, options, words, host->on_terminal());
    program.emplace(services, *settings);
    if (options.all_areas) {
      tunelore::RunAllAreas(*program);
    } else {
      tunelore::RunTunelore(*program, words[0]);
    }
  } catch (const tunelore::Stop& stop) {
    exit_code = stop.exit_code;
    stop_reason = stop.message;
    if (program) tunelore::EndJournalAfterStop(*program);
  } catch (const dos::IoFailure& caught) {
    failure = caught;
    exit_code = tunelore::IoFailureCode(caught.error);
    if (program) tunelore::EndJournalAfterStop(*program);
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
  if (log.begun()) {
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
