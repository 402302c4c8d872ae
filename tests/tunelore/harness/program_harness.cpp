/*
 * Builds services from the same members for both the config read and the Program, which is made on
 * demand and then kept.
 */
#include "harness/program_harness.h"

#include "tunelore/load_config.h"

namespace tunelore_test {

ProgramHarness::ProgramHarness(dos::Dos& dos) : dos_(dos), console_(own_console_) {}

// Only a reference is kept, so the caller's console must outlive the harness.
ProgramHarness::ProgramHarness(dos::Dos& dos, crt::Console& console) : dos_(dos), console_(console) {}

tunelore::Services ProgramHarness::services() { return {dos_, console_, runner_, log_clock_, log_}; }

void ProgramHarness::ReadConfig() {
  tunelore::Services world = services();
  settings.config = tunelore::LoadConfig(world, false);
}

tunelore::Program& ProgramHarness::program() {
  if (!program_) program_.emplace(services(), settings);
  return *program_;
}

}  // namespace tunelore_test
