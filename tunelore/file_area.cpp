#include "tunelore/file_area.h"

#include "tunelore/color_write.h"
#include "tunelore/file_base_record.h"
#include "tunelore/io_check.h"

namespace tunelore {

void FindFileArea(Program& program, const Text& lookup_key) {
  const Text data_path = program.config.DataPath();
  const Text path = data_path + "FBASES.DAT";
  auto opened = program.dos.Open(path.view());
  if (!opened) {
    ColorWriteLn(program.console, "^12Error!^04 " + data_path + "FBASES.DAT not found!");
    throw Stop{kOrderlyStopCode};
  }
  dos::RecordFile bases(std::move(*opened), FileBaseRecord::kSize);

  FileBaseRecord record;
  for (;;) {
    auto at_end = bases.Eof();
    CheckIo(at_end.error(), "reading", path);
    if (*at_end) {
      // Without a match the walk would have no directory to look in.
      ColorWriteLn(program.console, "^12Error!^04  No file area for ^12" + lookup_key + "^04 in ^12" +
                                        data_path + "FBASES.DAT^04.");
      throw Stop{kOrderlyStopCode};
    }
    CheckIo(bases.Read(record.bytes), "reading", path);
    if ((Text(record.DirBaseName()) + ".DIR") == lookup_key) break;
  }
  program.area_dir = record.AreaDir();
  CheckIo(bases.Close(), "closing", path);
}

}  // namespace tunelore
