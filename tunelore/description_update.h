#pragma once
// Writes a module's description into its listing record and its extended text by ProcessMode.

#include <cstdint>

#include "dos/file.h"
#include "tunelore/program.h"

namespace tunelore {

// Mode 4's four labelled lines for a summary ("MOD name: ", "Samples : ", ...); they become
// the whole text (the lines behind them, in a nine-line record, are emptied).
renegade::TextLines ModLines(const modules::ModSummary& summary);

// Updates program.dir_record, read from listing at record_index, by program.settings.process_mode
// with summary_line and program.mod_summary. Writes the listing record and one text at most;
// a new text is written before the listing record that points at it. Says which field was
// written, or why none was.
EntryResult UpdateDescription(Program& program, dos::RecordFile& listing, std::int32_t record_index,
                              const Text& summary_line);

// Analyses the module at module_path and updates the description of the listing record the
// walk has just read into program.dir_record at record_index. A file that is not described
// ("is not a MOD module.", with --all-formats "is not a module.") is shown for a second and
// neither file is written. Afterwards listing stands at record_index + 1.
EntryResult ProcessModule(Program& program, dos::RecordFile& listing, const Text& module_path,
                          std::int32_t record_index);

}  // namespace tunelore
