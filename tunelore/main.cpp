// tunelore: describes the MOD music modules of one Renegade file area (with --all-formats,
// the modules of every tracker format).

#include <iostream>
#include <optional>

#include "dos/command_words.h"
#include "crt/host_console.h"
#include "dos/dos.h"
#include "tunelore/color_write.h"
#include "tunelore/describe_run.h"
#include "tunelore/driver.h"
#include "tunelore/help_text.h"
#include "modules/module_formats.h"
#include "tunelore/load_config.h"
#include "tunelore/options.h"
#include "tunelore/own_adapters.h"
#include "tunelore/orderly_stop.h"
#include "host/end_note.h"
#include "tunelore/process_mode.h"
#include "host/clock.h"
#include "host/serving.h"
#include "tunelore/run_journal.h"
#include "dos/journal.h"
#include "settings/settings.h"
#include "settings/start_here.h"
#include "tunelore/screens.h"

namespace {

// For the end signals' handler: async-signal-safe.
void EndSignal(int signal_number) {
  dos::Journal::WriteHeldAtSignal();
  host::WriteEndNote(signal_number);
}

// The message of a problem found before the run begins.
std::string ErrorMessage(const std::string& problem) { return "^12Error!^04  " + problem + "."; }

// Everything the run reads once before it starts; every setting is checked here, before
// anything is backed up. The log is told its file here and opened when the run begins: a stop
// before that (a wrong setting, a missing TUNELORE.CFG) leaves no line in it.
tunelore::Settings ReadSettings(tunelore::Services& services, const settings::Settings& from_environment,
                                const tunelore::RunOptions& options, const std::vector<std::string>& words,
                                bool on_terminal) {
  tunelore::Settings run_settings;
  run_settings.plain_output = !on_terminal;
  run_settings.extended_lines = {settings::kExtendedLines, renegade::LinesOfCount(from_environment.extended_lines),
                                 from_environment.ProblemOf({settings::kExtendedLines})};
  if (options.all_formats) {
    if (const std::optional<std::string> problem = modules::ModuleLibraryProblem())
      tunelore::StopWithOwnMessage(services.console, !on_terminal,
                                   ErrorMessage("--all-formats needs the module library: " + *problem));
    common::OrProblem<std::shared_ptr<const tunelore::ModuleRules>> rules = tunelore::AllFormatRulesFor(from_environment);
    if (!rules) tunelore::StopWithOwnMessage(services.console, !on_terminal, ErrorMessage(rules.problem()));
    run_settings.formats_kept = *rules;
    run_settings.formats = run_settings.formats_kept.get();
  }
  // The archive limits are the adapters' to use; a wrong one is found here, not in every archive.
  // The lines of EXTENDED.DAT too: a wrong value stops every run, whatever the BBS's release.
  if (const std::optional<std::string> problem =
          from_environment.ProblemOf({settings::kExtendedLines, settings::kBackupGenerations, settings::kReadAhead, settings::kArchiveMaxBytes,
                                 settings::kArchiveMaxEntries, settings::kArchiveSeconds}))
    tunelore::StopWithOwnMessage(services.console, !on_terminal, ErrorMessage(*problem));
  run_settings.backup_generations = from_environment.backup_generations;
  run_settings.read_ahead_window = from_environment.read_ahead_window;
  services.log.Start(services.clock, from_environment.log);
  run_settings.process_mode = tunelore::ProcessMode(tunelore::ParseProcessMode(words[options.all_areas ? 0 : 1]));
  run_settings.config = tunelore::LoadConfig(services, run_settings.plain_output);
  return run_settings;
}


// An input/output failure's report on standard error, with the host's line where it tells
// more; gives both for the log.
std::string ReportFailure(const dos::IoFailure& failure, dos::Dos* dos) {
  std::string report = dos::IoErrorReport(failure.error, failure.operation, failure.file);
  std::cerr << report << std::endl;
  if (const std::string line = dos ? tunelore::IoFailureLine(*dos, failure) : ""; !line.empty()) {
    std::cerr << line << std::endl;
    report += " " + line;
  }
  return report;
}

// The run log's last lines once the run has begun: why it stopped, where it did, and the
// summary of what it came to.
void FinishLog(tunelore::RunLog& log, crt::Console& console, bool on_terminal, const std::string& stopped,
               int exit_code) {
  if (!log.begun()) return;
  if (!stopped.empty()) log.Stopped(stopped);
  const std::string summary = log.Summary(exit_code);
  if (const dos::DosError error = log.Finish(summary); error != dos::DosError::kNone)
    std::cerr << dos::IoErrorReport(error, "writing", log.path()) << std::endl;
  // A log or a mail from cron ends with what the run came to.
  if (!on_terminal) {
    console.WriteLn(summary);
    console.Flush();
  }
}

}  // namespace

int main(int argc, char** argv, char** envp) {
  const settings::Settings from_environment = settings::Read(envp);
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
  // Files described on their own need neither the terminal nor TUNELORE.CFG; they are host
  // paths, taken as given, blanks and all.
  if (options.describe || options.files_bbs) {
    std::vector<std::string> host_words(argv + std::min(argc, 1), argv + argc);
    const tunelore::RunOptions host_options = tunelore::TakeOptions(host_words);
    return tunelore::RunDescribe(host_options, host_words, from_environment, envp, std::cout, std::cerr);
  }
  // An end signal leaves the records the run reported written in their files, and its
  // stopped: line in the run log once the log is open.
  crt::SetEndSignalHook(EndSignal);
  host::HostClock clock;
  auto terminal = crt::HostConsole::Open(clock, {.term = from_environment.term});
  crt::Console& console = terminal->console();
  // The limits are checked with the other settings before anything is done; a wrong one keeps
  // its default. The archive limits go to the unpacker on its command line; every child is
  // given our environment.
  std::vector<std::string> serve_args{std::string(host::kServeOption)};
  for (std::string& word : settings::ArchiveLimitWords(from_environment.archive_limits)) serve_args.push_back(std::move(word));
  host::ServingProcessRunner runner(tunelore::OwnAdapters(), std::move(serve_args),
                                    static_cast<std::int64_t>(std::min<std::uint64_t>(from_environment.archive_seconds, 1ull << 40)) * 1000,
                                    clock, host::EnvironmentOf(envp));
  // Outlives the run's stop: the log still has its last lines and the summary to write.
  tunelore::RunLog log;
  std::unique_ptr<dos::Dos> dos_layer;
  // Outside the try, so that a stop can still write what the journal holds.
  std::optional<tunelore::Settings> run_settings;
  std::optional<tunelore::Program> program;
  std::optional<dos::IoFailure> failure;
  int exit_code = 0;
  std::string stop_reason;  // an orderly stop's message or a failure's report; none for an end that is no stop
  try {
    if (words.size() < (options.all_areas ? 1u : 2u)) {
      tunelore::ShowUsage(console);
    } else {
      auto started = settings::StartHere(from_environment);
      if (!started) tunelore::StopWithOwnMessage(console, !terminal->on_terminal(), ErrorMessage(started.problem()));
      dos_layer = std::move(*started);
      dos_layer->UseClock(clock);
      tunelore::Services services{*dos_layer, console, runner, clock, log};
      run_settings = ReadSettings(services, from_environment, options, words, terminal->on_terminal());
      program.emplace(services, *run_settings);
      exit_code = options.all_areas ? tunelore::RunAllAreas(*program) : tunelore::RunTunelore(*program, words[0]);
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
  terminal->Restore();
  if (failure) stop_reason = ReportFailure(*failure, dos_layer.get());
  FinishLog(log, console, terminal->on_terminal(), stop_reason, exit_code);
  return exit_code;
}
