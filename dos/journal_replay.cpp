/*
 * Finishes the record writes that a stopped run left in its journal. ReplayJournal reads and
 * parses the journal, has CheckJournal make a plan, lets also_check object to it, and only then
 * has ApplyReplay write. The plan's spans point into the bytes read here, so that buffer must stay
 * unchanged until the writing is done.
 */
#include "dos/journal_replay.h"

#include "dos/journal_format.h"

namespace dos {

Result<std::vector<ReplayedRecord>> ApplyReplay(ReplayPlan& plan) {
  std::vector<ReplayedRecord> done;
  std::vector<bool> written(plan.files.size(), false);
  for (const PlannedRecord& record : plan.records) {
    PlannedFile& file = plan.files[record.file];
    const bool text = !file.record_size;
    // A record at byte 300 of a file with 100-byte records is reported as 3, a text there as 300.
    const std::uint64_t index = text ? record.offset : record.offset / *file.record_size;
    if (record.outcome == Replay::kChangedSince) {
      done.push_back({Replay::kChangedSince, file.target->name, index, text});
      continue;
    }
    // Neither written nor reported, and no reason to sync the file.
    if (record.holds_them) continue;
    Result<std::size_t> put = file.file.WriteAt(record.offset, record.bytes);
    if (!put) return put.error();
    if (*put != record.bytes.size()) return DosError::kDiskWrite;
    written[record.file] = true;
    done.push_back({Replay::kFinished, file.target->name, index, text});
  }
  // One sync per written file, after all writes; the list is returned only once these succeed.
  for (std::size_t i = 0; i < plan.files.size(); ++i) {
    if (!written[i]) continue;
    if (DosError synced = plan.files[i].file.Sync(); synced != DosError::kNone) return synced;
  }
  return done;
}

Result<ReplayReport> ReplayJournal(Dos& dos, File& journal, std::span<const JournalTarget> targets,
                                   const PlanCheck& also_check) {
  ReplayReport report;
  Result<std::uint64_t> size = journal.Size();
  if (!size) return size.error();
  if (*size > kLargestJournal) {
    report.refused = true;
    report.why = "it is larger than any journal of a run";
    return report;
  }
  std::vector<std::uint8_t> bytes(*size);
  Result<std::size_t> read = journal.ReadAt(0, bytes);
  if (!read) {
    report.refused = true;
    report.why = std::string("it cannot be read (") + std::string(Meaning(read.error())) + ")";
    return report;
  }
  bytes.resize(*read);
  const JournalEntries parsed = ParseJournal(bytes);
  report.fault = parsed.first_fault;
  // Not a refusal: fault tells an empty journal (kNone) from one whose first entry is not whole.
  if (parsed.entries.empty()) return report;
  Result<ReplayPlan> plan = CheckJournal(dos, parsed.entries, targets);
  if (!plan) return plan.error();
  // The last chance to refuse before files change; also_check may be empty.
  if (!plan->refused && also_check)
    if (std::optional<std::string> why = also_check(*plan)) {
      plan->refused = true;
      plan->why = *why;
    }
  if (plan->refused) {
    report.refused = true;
    report.why = plan->why;
    return report;
  }
  Result<std::vector<ReplayedRecord>> done = ApplyReplay(*plan);
  if (!done) return done.error();
  report.records = std::move(*done);
  return report;
}

}  // namespace dos
