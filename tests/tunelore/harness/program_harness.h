#pragma once
// A Program for tests and benchmarks over a DOS layer they start: a console on a memory
// display (the test's own, or one whose clock is a manual one), no child processes, the host's
// clock for the run log, and the settings a test fills in before the Program is made.

#include <optional>

#include "crt/console.h"
#include "crt/memory_display.h"
#include "dos/dos.h"
#include "host/clock.h"
#include "host/manual_clock.h"
#include "support/null_runner.h"
#include "tunelore/program.h"

namespace tunelore_test {

class ProgramHarness {
 public:
  explicit ProgramHarness(dos::Dos& dos);
  ProgramHarness(dos::Dos& dos, crt::Console& console);
  ProgramHarness(const ProgramHarness&) = delete;
  ProgramHarness& operator=(const ProgramHarness&) = delete;

  tunelore::Services services();
  // TUNELORE.CFG of the current directory into settings.config, as main reads it.
  void ReadConfig();
  // Made at the first call, its paths from the DataPath of settings.config then; the other
  // settings a test may change between runs.
  tunelore::Program& program();

  crt::MemoryDisplay display;
  host::ManualClock clock;  // the own console's: its pauses return at once
  tunelore::Settings settings;

 private:
  dos::Dos& dos_;
  crt::Console own_console_{display, clock};
  crt::Console& console_;
  support::NullRunner runner_;
  host::HostClock log_clock_;
  tunelore::RunLog log_;
  std::optional<tunelore::Program> program_;
};

}  // namespace tunelore_test
