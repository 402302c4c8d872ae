// setup: the full-screen editor of TUNELORE.CFG.

#include <filesystem>
#include <iostream>
#include <system_error>

#include "crt/host_console.h"
#include "dos/dos.h"
#include "setup/setup_driver.h"
#include "tot/terminal_keys.h"

int main() {
  // The form needs the whole screen and the keyboard; say so before any file is touched.
  if (auto problem = tot::TerminalProblem()) {
    std::cerr << "setup: " << *problem << "\n";
    return 1;
  }
  std::error_code ec;
  const auto cwd = std::filesystem::current_path(ec);
  auto drives = dos::DriveMap::FromEnvironment();
  if (!drives) {
    std::cerr << "setup: TUNELORE_DRIVES is not a valid drive map\n";
    return 1;
  }
  auto dos_layer = dos::Dos::Start(*drives, cwd.string());
  if (!dos_layer) {
    std::cerr << "setup: the start directory " << cwd.string() << " lies on no DOS drive (see TUNELORE_DRIVES)\n";
    return 1;
  }

  auto host = crt::HostConsole::Open();
  auto keys = tot::TerminalKeys::Open();
  tot::Toolkit toolkit(host->console(), *keys);
  try {
    int exit_code = setup::RunSetup(toolkit, **dos_layer);
    keys->Restore();
    host->Restore();
    return exit_code;
  } catch (const dos::IoFailure& failure) {
    keys->Restore();
    host->Restore();
    std::cerr << dos::IoErrorReport(failure.error, failure.operation, failure.file) << std::endl;
    return dos::Number(failure.error);
  }
}
