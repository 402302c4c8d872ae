#include "tunelore/description_update.h"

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

void WriteListingRecord(Program& program, dos::RecordFile& listing, std::int32_t record_index) {
  dos::DosError error = listing.Seek(record_index);
  if (error == dos::DosError::kNone) error = listing.Write(program.dir_record.bytes());
  if (error != dos::DosError::kNone) dos::CheckIo(error, "writing", ListingPath(program));
}

// A new text goes to disk before the listing record that points at it: a stop between the
// two then leaves the old pointer, never a pointer to a text that was not written.
void AddText(Program& program, dos::RecordFile& listing, std::int32_t record_index,
             const renegade::TextLines& lines) {
  OpenTexts(program);
  CheckTexts(program, program.texts->Add(program.dir_record, lines), "writing");
  WriteListingRecord(program, listing, record_index);
}

bool SameLines(const renegade::TextLines& a, const renegade::TextLines& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) { return x.view() == y.view(); });
}

// Reads the entry's text, lets change_lines change it and stores it; true when it changed.
template <class ChangeLines>
bool RewriteText(Program& program, dos::RecordFile& listing, std::int32_t record_index, ChangeLines change_lines) {
  OpenTexts(program);
  renegade::TextLines lines;
  CheckTexts(program, program.texts->Read(program.dir_record, lines), "reading");
  const renegade::TextLines read = lines;
  change_lines(lines);
  const bool changed = !SameLines(read, lines);
  bool entry_changed = false;
  CheckTexts(program, program.texts->Replace(program.dir_record, lines, changed, entry_changed), "writing");
  if (entry_changed) WriteListingRecord(program, listing, record_index);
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
EntryResult AddSummary(Program& program, dos::RecordFile& listing, std::int32_t record_index,
                       const Text& summary_line,
                       EntryResult (*place)(renegade::TextLines&, int, const Text&)) {
  renegade::DirRecord& dir = program.dir_record;
  if (dir.Description().empty()) {
    dir.SetDescription(summary_line);
    WriteListingRecord(program, listing, record_index);
    return {Outcome::kWritten, "description"};
  }
  if (dir.ExtendedPointer() == renegade::kNoExtendedRecord) {
    AddText(program, listing, record_index, {summary_line});
    return WroteLine(1);
  }
  EntryResult result;
  const bool changed = RewriteText(program, listing, record_index, [&](renegade::TextLines& lines) {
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

EntryResult UpdateReplacingDescription(Program& program, dos::RecordFile& listing,
                                       std::int32_t record_index, const Text& summary_line) {
  const bool same = program.dir_record.Description().view() == summary_line.view();
  program.dir_record.SetDescription(summary_line);
  WriteListingRecord(program, listing, record_index);
  if (same) return {Outcome::kUnchanged, "the description is the summary"};
  return {Outcome::kWritten, "description"};
}

EntryResult UpdateModLines(Program& program, dos::RecordFile& listing, std::int32_t record_index) {
  const renegade::TextLines mod_lines = ModLines(program.mod_summary);
  if (program.dir_record.ExtendedPointer() == renegade::kNoExtendedRecord) {
    AddText(program, listing, record_index, mod_lines);
  } else {
    const bool changed = RewriteText(program, listing, record_index, [&](renegade::TextLines& lines) {
      // Records of fixed lines: the labelled values are the whole description.
      renegade::TextLines wanted = mod_lines;
      if (program.texts->FixedLines()) wanted.resize(lines.size());
      lines = std::move(wanted);
    });
    if (!changed) return {Outcome::kUnchanged, "the extended lines are the four labelled lines"};
  }
  return {Outcome::kWritten, "the four labelled lines"};
}

}  // namespace

renegade::TextLines ModLines(const modules::ModSummary& summary) {
  // "MOD name: ", or the other format's name in its place, as wide where it fits in three.
  Text label(summary.format.empty() ? std::string_view("MOD") : summary.format.view());
  while (label.size() < 3) label += ' ';
  label += " name: ";
  return {modules::QuotedTitleLine(label.view(), summary, ""),
          "Samples : " + common::IntToText(static_cast<std::int16_t>(summary.sample_count)),
          "Length  : " + common::IntToText(static_cast<std::int16_t>(summary.song_length)),
          "Patterns: " + common::IntToText(static_cast<std::int16_t>(summary.highest_pattern))};
}

EntryResult UpdateDescription(Program& program, dos::RecordFile& listing, std::int32_t record_index,
                              const Text& summary_line) {
  switch (program.settings.process_mode) {
    case 1: return AddSummary(program, listing, record_index, summary_line, PlaceBesideOthers);
    case 2:
      if (program.dir_record.Description().view() == summary_line.view())
        return {Outcome::kUnchanged, "the description is the summary"};
      return AddSummary(program, listing, record_index, summary_line, PlaceOverLast);
    case 3: return UpdateReplacingDescription(program, listing, record_index, summary_line);
    case 4: return UpdateModLines(program, listing, record_index);
    default:  // any other mode writes nothing
      return {Outcome::kUnchanged,
              "process mode " + std::to_string(program.settings.process_mode) + " writes nothing"};
  }
}

EntryResult ProcessModule(Program& program, dos::RecordFile& listing, const Text& module_path,
                          std::int32_t record_index) {
  dos::File module_file;
  const std::optional<Text> summary_line = AnalyseModule(program, module_path, module_file);
  EntryResult result;
  if (!summary_line) {
    const NotDescribed not_described = program.settings.formats->WhenNotDescribed();
    ColorWriteLn(program.console, "^12" + common::CleanName(module_path) + not_described.message);
    PauseAfterWrites(program, kNotModPauseMs);
    result = {not_described.outcome, common::CleanName(module_path).str()};
  } else {
    result = UpdateDescription(program, listing, record_index, *summary_line);
  }
  const dos::DosError closed = module_file.Close();
  if (closed != dos::DosError::kNone) dos::CheckIo(closed, "closing", common::CleanName(module_path));
  return result;
}

}  // namespace tunelore
