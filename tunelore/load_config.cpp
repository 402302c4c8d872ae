#include "tunelore/load_config.h"

#include "settings/config_file.h"
#include "tunelore/color_write.h"
#include "tunelore/orderly_stop.h"

namespace tunelore {

common::ConfigRecord LoadConfig(Services& services, bool plain_output) {
  auto file = settings::OpenExistingConfigFile(services.dos);
  if (!file) {
    const std::string message = "^12TUNELORE.CFG^04 not found!  Please run^12 SETUP.EXE^04!";
    ColorWriteLn(services.console, message);
    // A sysop reading a cron mail or a log is told where the file was looked for and what
    // SETUP.EXE is called here. The screen keeps the one line.
    const std::string refused = RefusedOpenLine(services.dos, common::kConfigFileName);
    const std::string where = !refused.empty() ? refused
                                               : "TUNELORE.CFG was looked for in " + services.dos.CurrentDir() +
                                                     "; the setup program is installed as tunelore-setup.";
    if (plain_output) services.console.WriteLn(where);
    StopAfterMessage(PlainText(message) + " " + where);
  }
  settings::CloseConfigFile(*file);
  return file->record;
}

}  // namespace tunelore
