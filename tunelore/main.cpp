// tunelore: describes the MOD music modules of one Renegade file area.

#include <filesystem>
#include <iostream>
#include <system_error>

#include "crt/host_console.h"
#include "dos/dos.h"
#include "tunelore/color_write.h"
#include "tunelore/driver.h"
#include "tunelore/screens.h"

int main(int argc, char** argv) {
  const auto words = dos::CommandWords(argc, argv);
  auto host = crt::HostConsole::Open();
  crt::Console& console = host->console();
  int exit_code = 0;
  try {
    if (words.size() < 2) tunelore::ShowUsage(console);

    std::error_code ec;
    const auto cwd = std::filesystem::current_path(ec);
    auto drives = dos::DriveMap::FromEnvironment();
    if (!drives) {
      tunelore::ColorWriteLn(console, "^12Error!^04  TUNELORE_DRIVES is not a valid drive map.");
      throw tunelore::Stop{tunelore::kOrderlyStopCode};
    }
    auto dos_layer = dos::Dos::Start(*drives, cwd.string());
    if (!dos_layer) {
      tunelore::ColorWriteLn(console, "^12Error!^04  The start directory ^12" + cwd.string() +
                                          "^04 lies on no DOS drive (see TUNELORE_DRIVES).");
      throw tunelore::Stop{tunelore::kOrderlyStopCode};
    }
    dos::HostProcessRunner runner;
    tunelore::Program program{**dos_layer, console, runner};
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
