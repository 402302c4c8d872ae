#pragma once
// One run at a time on a data directory: runs from different start directories on different
// listings of one BBS all write EXTENDED.DAT, and interleaved they would hand out the same
// new records twice. A run holds an exclusive lock on EXTENDED.DAT from before the backup
// to its end.

#include "tunelore/program.h"

namespace tunelore {

// Takes the lock into program.data_lock, waiting with a message while another run has it.
// Without an EXTENDED.DAT to lock the run goes on unlocked: the backup stops it before
// anything is written.
void LockDataDir(Program& program);
// Puts EXTENDED.DAT's data on the disk through the lock's descriptor.
void SyncExtended(Program& program);

}  // namespace tunelore
