#pragma once
// The journal of a run's record writes, kept beside TUNELORE.CFG in the start directory
// (temp is emptied all the time): a write that a kill cut short is finished at the next
// start from there, before the backup.

#include "tunelore/program.h"

namespace tunelore {

// StartDir + "\TUNELORE.JNL".
Text JournalPath(const Program& program);
// Finishes the write that the journal of a stopped run shows cut short, and says so; says
// also when it had to leave a record as it is.
void ReplayLeftJournal(Program& program);
// Creates an empty journal for this run's record writes.
void StartJournal(Program& program);
// After a run whose files are synced: the journal is no longer needed.
void EndJournal(Program& program);

}  // namespace tunelore
