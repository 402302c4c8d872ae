#pragma once
// A listed archive: its archiver started on it in TempDir, the module it unpacked described,
// or what went wrong shown and logged; TempDir emptied after each entry.

#include "tunelore/entry.h"
#include "tunelore/program.h"

namespace tunelore {

// What an entry that names no module came to: a ZIP, ARJ or LZH archive whose archiver has a
// directory in TUNELORE.CFG is unpacked and its module described; any other is shown as
// "Cannot process" for a second.
EntryResult ArchiveEntryResult(Program& program, const Entry& entry, const Text& file_name);
// Deletes every ordinary file in TempDir (the current directory); read-only ones too. Links
// and files with more than one name are left, named on the console when tell_foreign.
void EmptyTempDir(Program& program, bool tell_foreign);

}  // namespace tunelore
