#pragma once
// One run at a time on a data directory: runs from different start directories on different
// listings of one BBS all write EXTENDED.DAT (or append to .EXT files), and interleaved they
// would hand out the same new records twice. A run holds an exclusive lock on EXTENDED.DAT,
// or where there is none (the releases of today) on FBASES.DAT, which covers every area
// wherever it keeps its files, from before the backup to its end.

#include "tunelore/program.h"

namespace tunelore {

// Takes the lock into program.data_lock, waiting with a message while another run has it.
// Without either file to lock the run goes on unlocked: the backup or the lookup stops it
// before anything is written.
void LockDataDir(Program& program);

}  // namespace tunelore
