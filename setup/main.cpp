// setup: the full-screen editor of TUNELORE.CFG.

#include <iostream>

#include "crt/host_console.h"
#include "dos/start_here.h"
#include "setup/command_line.h"
#include "setup/setup_driver.h"
#include "tot/terminal_keys.h"

int main(int argc, char** argv) {
  if (argc > 1) return setup::RunCommandLine({argv + 1, argv + argc}, std::cout, std::cerr, dos::StartHere);
  // The form needs the whole screen and the keyboard; say so before any file is touched.
  if (auto problem = tot::TerminalProblem()) {
    std::cerr << "setup: " << *problem << "\n";
    return 1;
  }
  auto started = dos::StartHere();
  if (!started.dos) {
    std::cerr << "setup: " << started.problem << "\n";
    return 1;
  }

  auto host = crt::HostConsole::Open();
  auto keys = tot::TerminalKeys::Open();
  tot::Toolkit toolkit(host->console(), *keys);
  try {
    int exit_code = setup::RunSetup(toolkit, *started.dos);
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
