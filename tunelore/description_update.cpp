#include "tunelore/description_update.h"

#include "modules/sid_header.h"
#include "tunelore/run_journal.h"

#include <algorithm>
#include <string>

#include "tunelore/color_write.h"
#include "tunelore/extended_file.h"
#include "tunelore/module_analysis.h"
#include "common/text_helpers.h"

namespace tunelore {

namespace {

constexpr int kNotModPauseMs = 1000;

void WriteListingRecord(Program& program, const Entry& entry) {
  dos::DosError error = entry.listing.Seek(entry.index);
  if (error == dos::DosError::kNone) error = entry.listing.Write(entry.record.bytes());
  if (error != dos::DosError::kNone) dos::CheckIo(error, "writing", program.paths.Listing(entry.area));
}

// A new text goes to disk before the listing record that points at it: a stop between the
// two then leaves the old pointer, never a pointer to a text that was not written.
void AddText(Program& program, const Entry& entry, const renegade::TextLines& lines) {
  OpenTexts(program, entry.area);
  CheckTexts(program, entry.area, program.texts->Add(entry.record, lines), "writing");
  WriteListingRecord(program, entry);
}

bool SameLines(const renegade::TextLines& a, const renegade::TextLines& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) { return x.view() == y.view(); });
}

// Reads the entry's text, lets change_lines change it and stores it; true when it changed.
template <class ChangeLines>
bool RewriteText(Program& program, const Entry& entry, ChangeLines change_lines) {
  OpenTexts(program, entry.area);
  renegade::TextLines lines;
  CheckTexts(program, entry.area, program.texts->Read(entry.record, lines), "reading");
  const renegade::TextLines read = lines;
  change_lines(lines);
  const bool changed = !SameLines(read, lines);
  bool entry_changed = false;
  CheckTexts(program, entry.area, program.texts->Replace(entry.record, lines, changed, entry_changed), "writing");
  if (entry_changed) WriteListingRecord(program, entry);
  return changed;
}

EntryResult WroteLine(std::size_t number) {
  return {Outcome::kWritten, "extended line " + std::to_string(number)};
}

// Mode 1: the first line that is empty or already holds the summary, else a new last line
// where the text has room; none when every line holds another text.
EntryResult PlaceBesideOthers(renegade::TextLines& lines, int most, const Text& summary_line) {
  for (std::size_t number = 1; number <= lines.size(); ++number) {
    const renegade::ExtendedLine& line = lines[number - 1];
    if (line.view() == summary_line.view())
      return {Outcome::kUnchanged, "extended line " + std::to_string(number) + " holds the summary"};
    if (line.empty()) {
      lines[number - 1] = summary_line;
      return WroteLine(number);
    }
  }
  if (lines.size() < static_cast<std::size_t>(most)) {
    lines.push_back(summary_line);
    return WroteLine(lines.size());
  }
  return {Outcome::kUnchanged, "every extended line holds another text"};
}

// Mode 2: the first empty line but the last, else a new last line where the text has room,
// else the last line whatever it holds.
EntryResult PlaceOverLast(renegade::TextLines& lines, int most, const Text& summary_line) {
  std::size_t number = 1;
  const auto last = static_cast<std::size_t>(most);
  while (number < last && number <= lines.size() && !lines[number - 1].empty()) ++number;
  if (number > lines.size())
    lines.push_back(summary_line);
  else
    lines[number - 1] = summary_line;
  return WroteLine(number);
}

// Modes 1 and 2: into an empty Description, else into a new text, else into the existing
// one by the mode's placing rule.
EntryResult AddSummary(Program& program, const Entry& entry, const Text& summary_line,
                       EntryResult (*place)(renegade::TextLines&, int, const Text&)) {
  renegade::DirRecord& dir = entry.record;
  if (dir.Description().empty()) {
    dir.SetDescription(summary_line);
    WriteListingRecord(program, entry);
    return {Outcome::kWritten, "description"};
  }
  if (dir.ExtendedPointer() == renegade::kNoExtendedRecord) {
    AddText(program, entry, {summary_line});
    return WroteLine(1);
  }
  EntryResult result;
  const bool changed = RewriteText(program, entry, [&](renegade::TextLines& lines) {
    result = place(lines, program.texts->MostLines(), summary_line);
  });
  // The log says what the bytes did: the summary over a last line that held it changes nothing.
  if (result.outcome == Outcome::kWritten && !changed)
    return {Outcome::kUnchanged, result.detail + " holds the summary already"};
  // A text of free length is full at its most lines.
  if (program.texts->FixedLines()) return result;
  const std::string most = std::to_string(program.texts->MostLines());
  if (result.outcome == Outcome::kUnchanged && result.detail == "every extended line holds another text")
    return {Outcome::kUnchanged, "the extended text holds " + most + " lines, none of them the summary"};
  return result;
}

}  // namespace

renegade::TextLines ModLines(const modules::ModSummary& summary) {
  if (summary.sid) {
    renegade::TextLines lines;
    for (const common::Text& line : modules::SidLines(summary)) lines.emplace_back(line.view());
    return lines;
  }
  // "MOD name: ", or the other format's name in its place, as wide where it fits in three.
  Text label(summary.format.empty() ? std::string_view("MOD") : summary.format.view());
  while (label.size() < 3) label += ' ';
  label += " name: ";
  return {modules::QuotedTitleLine(label.view(), summary, ""),
          "Samples : " + common::IntToText(static_cast<std::int16_t>(summary.sample_count)),
          "Length  : " + common::IntToText(static_cast<std::int16_t>(summary.song_length)),
          "Patterns: " + common::IntToText(static_cast<std::int16_t>(summary.highest_pattern))};
}

EntryResult AddSummaryBesideOthers(Program& program, const Entry& entry, const Text& summary_line,
                                   const modules::ModSummary&) {
  return AddSummary(program, entry, summary_line, PlaceBesideOthers);
}

EntryResult AddSummaryOverLast(Program& program, const Entry& entry, const Text& summary_line,
                               const modules::ModSummary&) {
  if (entry.record.Description().view() == summary_line.view())
    return {Outcome::kUnchanged, "the description is the summary"};
  return AddSummary(program, entry, summary_line, PlaceOverLast);
}

EntryResult ReplaceDescription(Program& program, const Entry& entry, const Text& summary_line,
                               const modules::ModSummary&) {
  const bool same = entry.record.Description().view() == summary_line.view();
  entry.record.SetDescription(summary_line);
  WriteListingRecord(program, entry);
  if (same) return {Outcome::kUnchanged, "the description is the summary"};
  return {Outcome::kWritten, "description"};
}

EntryResult WriteModLines(Program& program, const Entry& entry, const Text&, const modules::ModSummary& summary) {
  const renegade::TextLines mod_lines = ModLines(summary);
  if (entry.record.ExtendedPointer() == renegade::kNoExtendedRecord) {
    AddText(program, entry, mod_lines);
  } else {
    const bool changed = RewriteText(program, entry, [&](renegade::TextLines& lines) {
      // Records of fixed lines: the labelled values are the whole description.
      renegade::TextLines wanted = mod_lines;
      if (program.texts->FixedLines()) wanted.resize(lines.size());
      lines = std::move(wanted);
    });
    if (!changed) return {Outcome::kUnchanged, "the extended lines are the four labelled lines"};
  }
  return {Outcome::kWritten, "the four labelled lines"};
}

EntryResult ProcessModule(Program& program, const Entry& entry, const Text& module_path) {
  dos::File module_file;
  bool not_a_file = false;
  const std::optional<modules::ModSummary> summary = AnalyseModule(program, module_path, module_file, &not_a_file);
  EntryResult result;
  if (not_a_file) {
    // A FIFO or a folder under a module's name ends this entry, not the walk.
    const Text cleaned = common::CleanName(module_path);
    ColorWriteLn(program.console, "^12" + cleaned + "^04 is not a file.");
    PauseAfterWrites(program, kNotModPauseMs);
    return {Outcome::kCannotProcess, cleaned.str() + " is not a file"};
  }
  if (!summary) {
    const NotDescribed not_described = program.settings.formats->WhenNotDescribed();
    ColorWriteLn(program.console, "^12" + common::CleanName(module_path) + not_described.message);
    PauseAfterWrites(program, kNotModPauseMs);
    result = {not_described.outcome, common::CleanName(module_path).str()};
  } else {
    result = program.settings.process_mode.Update(program, entry, modules::SummaryLine(*summary), *summary);
  }
  const dos::DosError closed = module_file.Close();
  if (closed != dos::DosError::kNone) dos::CheckIo(closed, "closing", common::CleanName(module_path));
  return result;
}

}  // namespace tunelore
