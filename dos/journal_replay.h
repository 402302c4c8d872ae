#pragma once
// The replay of a stopped run's journal: its entries read (journal_format.h), checked
// (journal_checks.h), then written here.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dos/dos_error.h"
#include "dos/file.h"
#include "dos/journal_checks.h"

namespace dos {

class Dos;

struct ReplayReport {
  // Set when the journal holds an entry that is no write of this run's: nothing was written,
  // and why says what was wrong.
  bool refused = false;
  std::string why;
  // Why the journal's first bytes hold no whole entry (kNone: they do, or it holds nothing);
  // nothing was written.
  EntryFault fault = EntryFault::kNone;
  std::vector<ReplayedRecord> records;  // those that did not already hold their new bytes
};

// A check of the caller's over what a plan would write: why it must not, or none.
using PlanCheck = std::function<std::optional<std::string>(const ReplayPlan&)>;

// Writes what plan holds and syncs every file written; says what it did to each record that
// did not already hold its new bytes.
Result<std::vector<ReplayedRecord>> ApplyReplay(ReplayPlan& plan);

// Reads the whole entries of journal and writes what they hold, opening the files through dos.
// Every write must name one of targets (by identity) and lie in it as its kind says: a whole
// record at a record boundary no further than one record behind the end (as the entries
// before it left the file), or a text no further than the end. A unit one of whose records
// was changed by someone since is left whole; also_check may refuse the whole. Written files
// are synced before this returns; the journal itself is not changed.
Result<ReplayReport> ReplayJournal(Dos& dos, File& journal, std::span<const JournalTarget> targets,
                                   const PlanCheck& also_check = {});

}  // namespace dos
