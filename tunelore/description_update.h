#pragma once
// Writes a module's description into its listing record and its extended text by ProcessMode.

#include <cstdint>

#include "tunelore/entry.h"
#include "tunelore/program.h"

namespace tunelore {

// Mode 4's four labelled lines for a summary ("MOD name: ", "Samples : ", ...); they become
// the whole text (the lines behind them, in a nine-line record, are emptied).
renegade::TextLines ModLines(const modules::ModSummary& summary);

// The rules of modes 1 to 4, one of which ProcessMode chooses for the run. Each updates the
// entry's record with the module's summary line (mode 4: the labelled lines of its summary),
// writes the listing record and one text at most; a new text is written before the listing
// record that points at it. Says which field was written, or why none was.
EntryResult AddSummaryBesideOthers(Program& program, const Entry& entry, const Text& summary_line,
                                   const modules::ModSummary& summary);
EntryResult AddSummaryOverLast(Program& program, const Entry& entry, const Text& summary_line,
                               const modules::ModSummary& summary);
EntryResult ReplaceDescription(Program& program, const Entry& entry, const Text& summary_line,
                               const modules::ModSummary& summary);
EntryResult WriteModLines(Program& program, const Entry& entry, const Text& summary_line,
                          const modules::ModSummary& summary);

// Analyses the module at module_path and updates the description of the entry the walk has
// just read by the run's ProcessMode. A file that is not described ("is not a MOD module.",
// with --all-formats "is not a module.") is shown for a second and neither file is written.
// Afterwards the listing stands behind the entry.
EntryResult ProcessModule(Program& program, const Entry& entry, const Text& module_path);

}  // namespace tunelore
