#pragma once
// The journal of a run's record writes, kept beside TUNELORE.CFG in the start directory
// (temp is emptied all the time): what a stopped run left unwritten is written at the next
// start from there, before the backup.

#include <vector>

#include "tunelore/file_area.h"
#include "tunelore/program.h"

namespace tunelore {

// StartDir + "\TUNELORE.JNL".
Text JournalPath(const Program& program);
// Writes what the journal of a stopped run holds, into the listings of the data directory's
// areas and their texts (EXTENDED.DAT or each area's .EXT file) only, and says so; says also
// when it had to leave a record as it is. Every entry is checked first, by the layouts the run
// chose (ChooseLayouts before this). A journal that holds anything else, whose first entry is
// not whole, that would leave a pointer outside its texts, or that cannot be opened or read is
// moved aside whole, nothing of it written, to the first free TUNELORE.JNL.bad, .bad2, ... with
// a message, and the run goes on.
void ReplayLeftJournal(Program& program, const std::vector<FileArea>& areas);
// Creates an empty journal for this run's record writes.
void StartJournal(Program& program);
// Ends one entry's writes: they are one unit of the journal.
void EndJournalUnit(Program& program);
// Writes every record the journal holds into its file, before the run waits on anything
// it does not control (an archiver, a pause on the screen): what the log or the screen
// reported as written is in the files while it waits.
void WriteHeldRecords(Program& program);
// A pause on the screen, what the journal holds written first.
void PauseAfterWrites(Program& program, int milliseconds);
// Writes every record the journal holds and puts them on the disk.
void SyncJournal(Program& program);
// After a run whose files are synced: the journal is no longer needed.
void EndJournal(Program& program);
// After a run that stopped before its end (an orderly stop, an input/output failure): what
// the journal holds is written and synced where it can be, and the journal deleted; it stays
// where that fails, for the next start.
void EndJournalAfterStop(Program& program);

}  // namespace tunelore
