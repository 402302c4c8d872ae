// tunelore: describes the MOD music modules of one Renegade file area (with --all-formats,
// the modules of every tracker format).

#include <cstdlib>
#include <iostream>

#include "crt/host_console.h"
#include "dos/dos.h"
#include "dos/start_here.h"
#include "tunelore/backup_generations.h"
#include "tunelore/color_write.h"
#include "tunelore/driver.h"
#include "tunelore/layout_detection.h"
#include "tunelore/options.h"
#include "tunelore/screens.h"

int main(int argc, char** argv) {
  auto words = dos::CommandWords(argc, argv);
  const tunelore::RunOptions options = tunelore::TakeOptions(words);
  auto host = crt::HostConsole::Open();
  crt::Console& console = host->console();
  int exit_code = 0;
  try {
    if (words.size() < 2) tunelore::ShowUsage(console);

    auto started = dos::StartHere();
    if (!started.dos) {
      tunelore::ColorWriteLn(console, "^12Error!^04  " + started.problem + ".");
      throw tunelore::Stop{tunelore::kOrderlyStopCode};
    }
    dos::HostProcessRunner runner;
    tunelore::Program program{*started.dos, console, runner};
    if (const char* lines = std::getenv(tunelore::kExtendedLinesSetting)) program.extended_lines_setting = lines;
    program.all_formats = options.all_formats;
    if (const char* setting = std::getenv(tunelore::kGenerationsSetting)) {
      const auto generations = tunelore::ParseGenerations(setting);
      if (!generations) {
        tunelore::ColorWriteLn(console, std::string("^12Error!^04  ") + tunelore::kGenerationsSetting +
                                            " must be a whole number from 0 to 999.");
        throw tunelore::Stop{tunelore::kOrderlyStopCode};
      }
      program.backup_generations = *generations;
    }
    tunelore::RunTunelore(program, words);
  } catch (const tunelore::Stop& stop) {
    exit_code = stop.exit_code;
  } catch (const dos::IoFailure& failure) {
    console.Flush();
    host->Restore();
    std::cerr << dos::IoErrorReport(failure.error, failure.operation, failure.file) << std::endl;
    return dos::Number(failure.error);
  }
  console.Flush();
  host->Restore();
  return exit_code;
}
