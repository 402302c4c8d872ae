#include "tunelore/module_analysis.h"

#include "tunelore/color_write.h"
#include "tunelore/io_check.h"
#include "tunelore/text_helpers.h"

namespace tunelore {

Text AnalyseModule(Program& program, const Text& module_path, dos::File& module_file) {
  const Text cleaned = CleanName(module_path);
  Text open_path = cleaned;
  if (LastThree(cleaned).view() != "MOD") open_path += ".MOD";
  auto opened = program.dos.Open(open_path.view());
  if (!opened) {
    ColorWriteLn(program.console, "^12" + cleaned + "^04 not found! ");
    throw Stop{kOrderlyStopCode};
  }
  module_file = std::move(*opened);

  HeaderBlock header{};
  CheckIo(module_file.ReadAt(0, header).error(), "reading", open_path);
  program.mod_summary = SummariseHeader(header);
  return SummaryLine(program.mod_summary);
}

}  // namespace tunelore
