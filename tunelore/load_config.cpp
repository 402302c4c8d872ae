/*
 * Reads the settings record from TUNELORE.CFG, or ends the run with a message when the file cannot
 * be opened or is cut short.
 */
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
    // What SETUP.EXE is called here and where it runs, or why the file there was refused; on
    // the terminal too.
    const std::string refused = RefusedOpenLine(services.dos, common::kConfigFileName);
    // The reason for a refused open goes first; the hint to run tunelore-setup appears only when
    // there is none.
    const std::string where = !refused.empty() ? refused
                                               : "SETUP.EXE is tunelore-setup here: run it in " +
                                                     services.dos.CurrentDir() + " to make TUNELORE.CFG.";
    WriteReasonLine(services.console, where, plain_output);
    // This call must not return, since the code below dereferences file.
    StopAfterMessage(PlainText(message) + " " + where);
  }
  // Closed before the cut-short test, so that the throw does not leave the file open.
  settings::CloseConfigFile(*file);
  if (file->cut_short)
    throw dos::IoFailure{dos::DosError::kReadPastEnd, "reading", common::kConfigFileName,
                         settings::CutShort(*file->cut_short) + ": run tunelore-setup here to mend it."};
  return file->record;
}

}  // namespace tunelore
