#include "tunelore/description_update.h"

#include <string>

#include "tunelore/color_write.h"
#include "tunelore/extended_file.h"
#include "tunelore/io_check.h"
#include "tunelore/module_analysis.h"
#include "common/text_helpers.h"

namespace tunelore {

namespace {

constexpr int kNotModPauseMs = 1000;

Text ListingPath(const Program& program) { return program.config.DataPath() + program.listing_name; }

void WriteListingRecord(Program& program, dos::RecordFile& listing, std::int32_t record_index) {
  dos::DosError error = listing.Seek(record_index);
  if (error == dos::DosError::kNone) error = listing.Write(program.dir_record.bytes());
  if (error != dos::DosError::kNone) CheckIo(error, "writing", ListingPath(program));
}

// A new EXTENDED.DAT record, filled by fill_lines, goes to disk before the listing record
// that points at it: a stop between the two then leaves the old pointer, never a pointer to
// a record that was not written.
template <class FillLines>
void AddExtendedRecord(Program& program, dos::RecordFile& listing, std::int32_t record_index,
                       FillLines fill_lines) {
  const std::int32_t index = NewExtendedRecord(program);
  program.dir_record.SetExtendedPointer(index);
  fill_lines(program.extended_record);
  WriteExtendedRecord(program, index);
  WriteListingRecord(program, listing, record_index);
}

// Reads the entry's EXTENDED.DAT record, lets change_lines change it and writes it back.
template <class ChangeLines>
void RewriteExtendedRecord(Program& program, ChangeLines change_lines) {
  const std::int32_t index = program.dir_record.ExtendedPointer();
  ReadExtendedRecord(program, index);
  change_lines(program.extended_record);
  WriteExtendedRecord(program, index);
}

EntryResult WroteLine(int number) {
  return {Outcome::kWritten, "extended line " + std::to_string(number)};
}

// Mode 1: the first line that is empty or already holds the summary; none when every line
// holds another text.
EntryResult PlaceBesideOthers(renegade::ExtendedRecord& record, const Text& summary_line) {
  for (int number = 1; number <= record.line_count(); ++number) {
    const renegade::ExtendedLine line = record.Line(number);
    if (line.view() == summary_line.view())
      return {Outcome::kUnchanged, "extended line " + std::to_string(number) + " holds the summary"};
    if (line.empty()) {
      record.SetLine(number, summary_line);
      return WroteLine(number);
    }
  }
  return {Outcome::kUnchanged, "every extended line holds another text"};
}

// Mode 2: the first empty line but the last, else the last line whatever it holds.
EntryResult PlaceOverLast(renegade::ExtendedRecord& record, const Text& summary_line) {
  int number = 1;
  while (number < record.line_count() && !record.Line(number).empty()) ++number;
  record.SetLine(number, summary_line);
  return WroteLine(number);
}

// Modes 1 and 2: into an empty Description, else into a new extended record, else into the
// existing one by the mode's placing rule.
EntryResult AddSummary(Program& program, dos::RecordFile& listing, std::int32_t record_index,
                       const Text& summary_line,
                       EntryResult (*place)(renegade::ExtendedRecord&, const Text&)) {
  renegade::DirRecord& dir = program.dir_record;
  if (dir.Description().empty()) {
    dir.SetDescription(summary_line);
    WriteListingRecord(program, listing, record_index);
    return {Outcome::kWritten, "description"};
  }
  if (dir.ExtendedPointer() == renegade::kNoExtendedRecord) {
    AddExtendedRecord(program, listing, record_index,
                      [&](renegade::ExtendedRecord& record) { record.SetLine(1, summary_line); });
    return WroteLine(1);
  }
  EntryResult result;
  RewriteExtendedRecord(program,
                        [&](renegade::ExtendedRecord& record) { result = place(record, summary_line); });
  return result;
}

EntryResult UpdateReplacingDescription(Program& program, dos::RecordFile& listing,
                                       std::int32_t record_index, const Text& summary_line) {
  program.dir_record.SetDescription(summary_line);
  WriteListingRecord(program, listing, record_index);
  return {Outcome::kWritten, "description"};
}

EntryResult UpdateModLines(Program& program, dos::RecordFile& listing, std::int32_t record_index) {
  auto set_lines = [&](renegade::ExtendedRecord& record) { SetModLines(record, program.mod_summary); };
  if (program.dir_record.ExtendedPointer() == renegade::kNoExtendedRecord)
    AddExtendedRecord(program, listing, record_index, set_lines);
  else
    RewriteExtendedRecord(program, set_lines);
  return {Outcome::kWritten, "the four labelled lines"};
}

}  // namespace

void SetModLines(renegade::ExtendedRecord& record, const modules::ModSummary& summary) {
  // "MOD name: ", or the other format's name in its place, as wide where it fits in three.
  Text label(summary.format.empty() ? std::string_view("MOD") : summary.format.view());
  while (label.size() < 3) label += ' ';
  label += " name: ";
  record.SetLine(1, modules::QuotedTitleLine(label.view(), summary, ""));
  record.SetLine(2, "Samples : " + common::IntToText(static_cast<std::int16_t>(summary.sample_count)));
  record.SetLine(3, "Length  : " + common::IntToText(static_cast<std::int16_t>(summary.song_length)));
  record.SetLine(4, "Patterns: " + common::IntToText(static_cast<std::int16_t>(summary.highest_pattern)));
  record.ClearLines(5);  // nine-line records: the labelled values are the whole description
}

EntryResult UpdateDescription(Program& program, dos::RecordFile& listing, std::int32_t record_index,
                              const Text& summary_line) {
  switch (program.process_mode) {
    case 1: return AddSummary(program, listing, record_index, summary_line, PlaceBesideOthers);
    case 2:
      if (program.dir_record.Description().view() == summary_line.view())
        return {Outcome::kUnchanged, "the description is the summary"};
      return AddSummary(program, listing, record_index, summary_line, PlaceOverLast);
    case 3: return UpdateReplacingDescription(program, listing, record_index, summary_line);
    case 4: return UpdateModLines(program, listing, record_index);
    default:  // any other mode writes nothing
      return {Outcome::kUnchanged,
              "process mode " + std::to_string(program.process_mode) + " writes nothing"};
  }
}

EntryResult ProcessModule(Program& program, dos::RecordFile& listing, const Text& module_path,
                          std::int32_t record_index) {
  dos::File module_file;
  const std::optional<Text> summary_line = AnalyseModule(program, module_path, module_file);
  EntryResult result;
  if (!summary_line) {
    ColorWriteLn(program.console, "^12" + common::CleanName(module_path) +
                                      (program.all_formats ? "^04 is not a module." : "^04 is not a MOD module."));
    program.console.Pause(kNotModPauseMs);
    result = {program.all_formats ? Outcome::kNotModule : Outcome::kNotModModule, common::CleanName(module_path).str()};
  } else {
    result = UpdateDescription(program, listing, record_index, *summary_line);
  }
  const dos::DosError closed = module_file.Close();
  if (closed != dos::DosError::kNone) CheckIo(closed, "closing", common::CleanName(module_path));
  return result;
}

}  // namespace tunelore
