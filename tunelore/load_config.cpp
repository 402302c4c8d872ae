#include "tunelore/load_config.h"

#include "settings/config_file.h"
#include "tunelore/color_write.h"
#include "tunelore/orderly_stop.h"

namespace tunelore {

common::ConfigRecord LoadConfig(Services& services, bool plain_output) {
  auto file = settings::OpenExistingConfigFile(services.dos);
  if (!file) {
    ColorWriteLn(services.console, "^12TUNELORE.CFG^04 not found!  Please run^12 SETUP.EXE^04!");
    // A sysop reading a cron mail or a log is told where the file was looked for and what
    // SETUP.EXE is called here. The screen keeps the one line.
    if (plain_output) {
      const std::string refused = RefusedOpenLine(services.dos, common::kConfigFileName);
      services.console.WriteLn(!refused.empty() ? refused
                                                : "TUNELORE.CFG was looked for in " + services.dos.CurrentDir() +
                                                      "; the setup program is installed as tunelore-setup.");
    }
    throw Stop{kOrderlyStopCode};
  }
  settings::CloseConfigFile(*file);
  if (file->cut_short)
    throw dos::IoFailure{dos::DosError::kReadPastEnd, "reading", common::kConfigFileName,
                         settings::CutShort(*file->cut_short) + ": run tunelore-setup here to mend it."};
  return file->record;
}

}  // namespace tunelore
