#include "tunelore/data_lock.h"

#include "tunelore/color_write.h"

namespace tunelore {

void LockDataDir(Program& program) {
  // Every run reads FBASES.DAT, wherever its areas keep their files; a BBS of the earlier
  // releases is locked by EXTENDED.DAT, as before.
  Text path = program.paths.extended;
  auto file = program.dos.Open(path.view());
  if (!file) {
    path = program.paths.file_bases;
    file = program.dos.Open(path.view());
  }
  if (!file) return;
  dos::DosError locked = file->Lock(/*wait=*/false);
  if (locked == dos::DosError::kAccessDenied) {
    WriteMessage(program.console, "^11Waiting:^03 another run is using ^11" + path.str() + "^03; this one goes on when it ends.",
                 program.settings.plain_output);
    program.console.Flush();
    locked = file->Lock(/*wait=*/true);
  }
  dos::CheckIo(locked, "locking", path);
  program.data_lock = std::move(*file);
}

}  // namespace tunelore
