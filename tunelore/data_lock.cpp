#include "tunelore/data_lock.h"

#include "tunelore/color_write.h"
#include "tunelore/extended_file.h"
#include "tunelore/io_check.h"

namespace tunelore {

void LockDataDir(Program& program) {
  const Text path = ExtendedPath(program);
  auto file = program.dos.Open(path.view());
  if (!file) return;
  dos::DosError locked = file->Lock(/*wait=*/false);
  if (locked == dos::DosError::kAccessDenied) {
    ColorWriteLn(program.console, Text("^14Waiting:^03 another run is using ^11") + path +
                                      "^03; this one goes on when it ends.");
    program.console.Flush();
    locked = file->Lock(/*wait=*/true);
  }
  CheckIo(locked, "locking", path);
  program.data_lock = std::move(*file);
}

void SyncExtended(Program& program) {
  if (program.data_lock.is_open()) CheckIo(program.data_lock.Sync(), "flushing", ExtendedPath(program));
}

}  // namespace tunelore
