#include "dos/journal_checks.h"

#include <algorithm>
#include <optional>

#include "dos/dos.h"

namespace dos {
namespace {

// One record's place, and the bytes it held and was to hold, oldest first.
struct Chain {
  int file;
  std::uint64_t offset;
  std::vector<std::span<const std::uint8_t>> values;  // the first: those that existed
  std::vector<std::size_t> units;
};

// A write cut short leaves each byte as one of the values gave it; a byte behind the old end
// of the file may also still be missing, or read as zero where a later write grew the file
// past it and the cut lost this one.
bool OldOrNew(std::span<const std::uint8_t> now, const Chain& chain) {
  const std::size_t existed = chain.values.front().size();
  if (now.size() < existed) return false;
  for (std::size_t i = 0; i < now.size(); ++i) {
    if (i >= existed && now[i] == 0) continue;
    const bool known = std::any_of(chain.values.begin(), chain.values.end(),
                                   [&](std::span<const std::uint8_t> v) { return i < v.size() && v[i] == now[i]; });
    if (!known) return false;
  }
  return true;
}

// The plan's file for name, opened the first time it is named; none when name is no target.
Result<int> FileFor(Dos& dos, std::string_view name, std::span<const JournalTarget> targets,
                    std::vector<PlannedFile>& files) {
  Result<FileIdentity> identity = dos.Identity(name);
  if (!identity) return identity.error();
  for (std::size_t i = 0; i < files.size(); ++i)
    if (files[i].target->identity == *identity) return static_cast<int>(i);
  for (const JournalTarget& target : targets) {
    if (target.identity != *identity) continue;
    Result<File> file = dos.OpenOwn(target.name, Dos::Own::kOpen);
    if (!file) return file.error();
    Result<FileIdentity> got = file->Identity();
    Result<std::uint64_t> length = file->Size();
    if (!got || !length || *got != target.identity) return DosError::kAccessDenied;
    files.push_back({&target, std::move(*file), *length, target.record_size, false});
    return static_cast<int>(files.size() - 1);
  }
  return DosError::kAccessDenied;
}

// Why write does not lie in file as its kind says; none when it does. The file's size then
// follows the write.
std::optional<std::string> Misplaced(const EntryWrite& write, const std::string& named, PlannedFile& file) {
  const std::size_t length = write.new_bytes.size();
  // The first record decides a file of two possible sizes; later ones must keep to it.
  if (!file.chosen && file.target->other_record_size != 0 && length == file.target->other_record_size)
    file.record_size = length;
  file.chosen = true;
  if (!file.record_size) {
    if (write.offset > file.size)
      return "an entry writes " + named + " at byte " + std::to_string(write.offset) + ", behind its end";
    // A run only appends texts: nothing stood where its text goes.
    if (!write.old_bytes.empty())
      return "an entry writes " + std::to_string(length) + " bytes over the text at byte " +
             std::to_string(write.offset) + " of " + named + ", whose texts are only ever appended";
  } else if (const std::size_t record_size = *file.record_size; length != record_size || write.offset % record_size != 0) {
    return "an entry writes " + std::to_string(length) + " bytes at byte " + std::to_string(write.offset) + " of " +
           named + ", which is no record of " + std::to_string(record_size) + " bytes";
  } else if (write.offset > file.size + record_size) {
    return "an entry writes record " + std::to_string(write.offset / record_size) + " of " + named +
           ", more than one record behind its end";
  }
  file.size = std::max(file.size, write.offset + length);
  return std::nullopt;
}

// The chains of every record the entries write, each write checked; none when one is refused
// (plan says why).
std::optional<std::vector<Chain>> Chains(Dos& dos, std::span<const Entry> entries,
                                         std::span<const JournalTarget> targets, ReplayPlan& plan) {
  std::vector<Chain> chains;
  for (std::size_t u = 0; u < entries.size(); ++u) {
    for (const EntryWrite& write : entries[u].writes) {
      const std::string named(write.name);
      Result<int> index = FileFor(dos, named, targets, plan.files);
      if (!index) plan.why = "an entry names " + named + ", which is not a file of this run";
      else if (std::optional<std::string> why = Misplaced(write, named, plan.files[*index])) plan.why = *why;
      if (!plan.why.empty()) {
        plan.refused = true;
        return std::nullopt;
      }
      const std::size_t length = write.new_bytes.size();
      auto chain = std::find_if(chains.begin(), chains.end(), [&](const Chain& c) {
        return c.file == *index && c.offset == write.offset && c.values.back().size() == length;
      });
      if (chain == chains.end()) {
        chains.push_back({*index, write.offset, {write.old_bytes}, {}});
        chain = chains.end() - 1;
      }
      chain->values.push_back(write.new_bytes);
      chain->units.push_back(u);
    }
  }
  return chains;
}

}  // namespace

Result<ReplayPlan> CheckJournal(Dos& dos, std::span<const Entry> entries, std::span<const JournalTarget> targets) {
  ReplayPlan plan;
  std::optional<std::vector<Chain>> chains = Chains(dos, entries, targets, plan);
  if (!chains) return plan;
  // Which units can be finished: none of their records changed by someone since.
  std::vector<bool> unit_ok(entries.size(), true);
  std::vector<bool> holds_new(chains->size(), false);
  std::vector<std::uint8_t> now;
  for (std::size_t c = 0; c < chains->size(); ++c) {
    const Chain& chain = (*chains)[c];
    const std::span<const std::uint8_t> last = chain.values.back();
    now.resize(last.size());
    Result<std::size_t> found = plan.files[chain.file].file.ReadAt(chain.offset, now);
    if (!found) return found.error();
    now.resize(*found);
    holds_new[c] = std::equal(now.begin(), now.end(), last.begin(), last.end());
    if (!OldOrNew(now, chain))
      for (std::size_t u : chain.units) unit_ok[u] = false;
  }
  for (std::size_t c = 0; c < chains->size(); ++c) {
    const Chain& chain = (*chains)[c];
    const bool whole = std::all_of(chain.units.begin(), chain.units.end(), [&](std::size_t u) { return unit_ok[u]; });
    plan.records.push_back({chain.file, chain.offset, chain.values.back(),
                            whole ? Replay::kFinished : Replay::kChangedSince, holds_new[c]});
  }
  return plan;
}

}  // namespace dos
