// setup: the full-screen editor of TUNELORE.CFG.

#include <iostream>

#include "crt/host_console.h"
#include "settings/start_here.h"
#include "host/clock.h"
#include "settings/settings.h"
#include "setup/command_line.h"
#include "setup/setup_driver.h"
#include "tot/key_source.h"

int main(int argc, char** argv, char** envp) {
  const settings::Settings environment = settings::Read(envp);
  // Put off until called, so that the command line can refuse its words, and the form its
  // terminal, before the DOS layer starts.
  const auto start_here = [&] { return settings::StartHere(environment); };
  if (argc > 1) return setup::RunCommandLine({argv + 1, argv + argc}, std::cout, std::cerr, start_here);
  // The form needs the whole screen and the keyboard; say so before any file is touched.
  if (auto problem = crt::TerminalProblem(environment.term)) {
    std::cerr << "tunelore-setup: " << *problem << "\n";
    return 1;
  }
  // Done before the console is opened, so a problem can be printed on the ordinary screen.
  auto started = start_here();
  if (!started) {
    std::cerr << "tunelore-setup: " << started.problem() << "\n";
    return 1;
  }

  host::HostClock clock;
  auto terminal = crt::HostConsole::Open(clock, {.mouse = true, .term = environment.term});
  // The null test must come first. Passing both tests is also what lets keys() be dereferenced
  // below.
  if (terminal->session() == nullptr || !terminal->session()->reads_keys()) {
    terminal->Restore();
    std::cerr << "tunelore-setup: the terminal cannot be read from here (a background job?)\n";
    return 1;
  }
  tot::TerminalKeySource keys(*terminal->keys());
  tot::Toolkit toolkit(terminal->console(), keys);
  try {
    int exit_code = setup::RunSetup(toolkit, **started);
    terminal->Restore();
    return exit_code;
  } catch (const dos::IoFailure& failure) {
    // RunSetup throws with the form still on screen, so the terminal is restored before the report
    // is printed; otherwise the message would land in the form.
    terminal->Restore();
    std::cerr << dos::IoErrorReport(failure.error, failure.operation, failure.file) << std::endl;
    return dos::Number(failure.error);
  }
}
