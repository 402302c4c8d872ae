/*
 * Stores and fetches a listing entry's extended text in one of two ways: as a fixed-size record
 * overwritten in place, or as a run of strings appended to a growing file. TextsOf picks the
 * class; Use must come before Read, Add or Replace, since it supplies the file and the journal.
 * Add and Replace change the DirRecord in memory at most, and their caller has to write it to the
 * listing.
 */
#include "renegade/extended_texts.h"

#include <algorithm>
#include <limits>

namespace renegade {

std::unique_ptr<ExtendedTexts> TextsOf(const RecordLayouts& layouts) {
  if (layouts.extended == ExtendedLayout::kTextFile) return std::make_unique<TextFileTexts>();
  return std::make_unique<ExtendedDatTexts>(layouts.extended);
}

dos::DosError ExtendedDatTexts::Use(dos::File file, dos::Journal& journal, std::string name) {
  // buffer_ was built for the chosen layout, so its size fixes the file's record size: 204 or 459
  // bytes.
  file_ = dos::RecordFile(std::move(file), buffer_.size());
  return file_.UseJournal(journal, std::move(name));
}

dos::DosError ExtendedDatTexts::Read(const DirRecord& entry, TextLines& lines) {
  dos::DosError error = file_.Seek(entry.ExtendedPointer());
  if (error == dos::DosError::kNone) error = file_.Read(buffer_.bytes());
  if (error != dos::DosError::kNone) return error;
  // Emptied only after a good read, so a failure leaves the caller's lines as they were.
  lines.clear();
  for (int number = 1; number <= buffer_.line_count(); ++number) lines.push_back(buffer_.Line(number));
  return dos::DosError::kNone;
}

void ExtendedDatTexts::Fill(const TextLines& lines) {
  for (int number = 1; number <= buffer_.line_count(); ++number) {
    const auto at = static_cast<std::size_t>(number - 1);
    // Lines beyond the new text are set to empty ones, or a shorter text would still show the end
    // of the buffer's previous one.
    buffer_.SetLine(number, at < lines.size() ? lines[at] : ExtendedLine());
  }
}

dos::DosError ExtendedDatTexts::WriteAt(std::int32_t index, const TextLines& lines) {
  Fill(lines);
  dos::DosError error = file_.Seek(index);
  if (error == dos::DosError::kNone) error = file_.Write(buffer_.bytes());
  return error;
}

dos::DosError ExtendedDatTexts::Add(DirRecord& entry, const TextLines& lines) {
  buffer_.ClearLines();
  Fill(lines);
  // One behind the count where the file ends now: the record at the count stays the gap
  // behind the old end.
  auto index = file_.Append(buffer_.bytes(), 1);
  if (!index) return index.error();
  // The entry is pointed at the record only once Append has succeeded; on an error it keeps its
  // old pointer.
  entry.SetExtendedPointer(static_cast<std::int32_t>(*index));
  return dos::DosError::kNone;
}

dos::DosError ExtendedDatTexts::Replace(DirRecord& entry, const TextLines& lines, bool, bool& entry_changed) {
  // Written back in place also when nothing changed, as the original did.
  entry_changed = false;
  return WriteAt(entry.ExtendedPointer(), lines);
}

dos::DosError TextFileTexts::Use(dos::File file, dos::Journal& journal, std::string name) {
  file_ = std::move(file);
  // Kept as a bare pointer: the journal must outlive this object's reads, appends and syncs.
  journal_ = &journal;
  // A file of texts: appended to, no records.
  dos::Result<int> target = journal.Adopt(file_, std::move(name), std::nullopt);
  if (!target) return target.error();
  journal_target_ = *target;
  return dos::DosError::kNone;
}

dos::DosError TextFileTexts::Sync() {
  // Appended texts may still wait in the journal, so they go to the file first; a sync before the
  // flush would miss them.
  if (dos::DosError written = journal_->Flush(); written != dos::DosError::kNone) return written;
  return file_.Sync();
}

dos::DosError TextFileTexts::Read(const DirRecord& entry, TextLines& lines) {
  const std::int32_t pointer = entry.ExtendedPointer();
  const std::int16_t size = entry.TextSize();
  // This also turns away kNoExtendedRecord, which is -1. Place 1 is offset 0 in the file.
  if (pointer < 1 || size < 0) return dos::DosError::kReadPastEnd;
  read_.resize(static_cast<std::size_t>(size));
  const std::uint64_t offset = static_cast<std::uint64_t>(pointer) - 1;
  auto got = file_.ReadAt(offset, read_);
  if (!got) return got.error();
  // A text appended earlier in the run may still be held by the journal.
  if (journal_->Overlay(journal_target_, offset, read_, *got) != read_.size()) return dos::DosError::kReadPastEnd;
  auto text = ReadTextLines(read_, EmptyStrings::kLeftOut);
  if (!text) return dos::DosError::kReadPastEnd;
  lines = std::move(*text);
  return dos::DosError::kNone;
}

dos::DosError TextFileTexts::Add(DirRecord& entry, const TextLines& lines) {
  const std::vector<std::uint8_t> bytes = TextBytes(lines);
  auto offset = journal_->Append(journal_target_, bytes);
  if (!offset) return offset.error();
  // VPointer is 32 bits and 1-based: a text must start within them; one behind them stays
  // unreferenced.
  if (*offset >= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return dos::DosError::kDiskWrite;
  entry.SetExtendedPointer(static_cast<std::int32_t>(*offset + 1));
  // Within the 99 lines of MostLines(), strings of a length byte and up to 50 characters take
  // 5,049 bytes at most, which 16 bits hold.
  entry.SetTextSize(static_cast<std::int16_t>(bytes.size()));
  return dos::DosError::kNone;
}

dos::DosError TextFileTexts::Replace(DirRecord& entry, const TextLines& lines, bool changed, bool& entry_changed) {
  entry_changed = changed;
  if (!changed) return dos::DosError::kNone;
  return Add(entry, lines);
}

}  // namespace renegade
