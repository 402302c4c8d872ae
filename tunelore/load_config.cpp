#include "tunelore/load_config.h"

#include "tunelore/color_write.h"
#include "tunelore/orderly_stop.h"

namespace tunelore {

void LoadConfig(Program& program) {
  auto file = program.dos.Open(common::kConfigFileName);
  if (!file) {
    ColorWriteLn(program.console, "^12TUNELORE.CFG^04 not found!  Please run^12 SETUP.EXE^04!");
    // A sysop reading a cron mail or a log is told where the file was looked for and what
    // SETUP.EXE is called here. The screen keeps the one line.
    if (program.plain_output) {
      const std::string refused = RefusedOpenLine(program.dos, common::kConfigFileName);
      program.console.WriteLn(!refused.empty() ? refused
                                               : "TUNELORE.CFG was looked for in " + program.dos.CurrentDir() +
                                                     "; the setup program is installed as tunelore-setup.");
    }
    throw Stop{kOrderlyStopCode};
  }
  dos::RecordFile config_file(std::move(*file), common::ConfigRecord::kSize);
  if (auto error = config_file.Read(program.config.bytes); error != dos::DosError::kNone)
    throw dos::IoFailure{error, "reading", common::kConfigFileName};
  if (auto error = config_file.Close(); error != dos::DosError::kNone)
    throw dos::IoFailure{error, "closing", common::kConfigFileName};
}

}  // namespace tunelore
