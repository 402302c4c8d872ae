#include "renegade/extended_texts.h"

#include <algorithm>
#include <limits>

namespace renegade {

std::unique_ptr<ExtendedTexts> TextsOf(const RecordLayouts& layouts) {
  if (layouts.extended == ExtendedLayout::kTextFile) return std::make_unique<TextFileTexts>();
  return std::make_unique<ExtendedDatTexts>(layouts.extended);
}

dos::DosError ExtendedDatTexts::Use(dos::File file, dos::Journal& journal, std::string name) {
  file_ = dos::RecordFile(std::move(file), buffer_.size());
  return file_.UseJournal(journal, std::move(name));
}

dos::DosError ExtendedDatTexts::Read(const DirRecord& entry, TextLines& lines) {
  dos::DosError error = file_.Seek(entry.ExtendedPointer());
  if (error == dos::DosError::kNone) error = file_.Read(buffer_.bytes());
  if (error != dos::DosError::kNone) return error;
  lines.clear();
  for (int number = 1; number <= buffer_.line_count(); ++number) lines.push_back(buffer_.Line(number));
  return dos::DosError::kNone;
}

dos::DosError ExtendedDatTexts::WriteAt(std::int32_t index, const TextLines& lines) {
  for (int number = 1; number <= buffer_.line_count(); ++number) {
    const auto at = static_cast<std::size_t>(number - 1);
    buffer_.SetLine(number, at < lines.size() ? lines[at] : ExtendedLine());
  }
  dos::DosError error = file_.Seek(index);
  if (error == dos::DosError::kNone) error = file_.Write(buffer_.bytes());
  return error;
}

dos::DosError ExtendedDatTexts::Add(DirRecord& entry, const TextLines& lines) {
  auto count = file_.RecordCount();
  if (!count) return count.error();
  // One behind the count: the record at the count stays the gap behind the old end.
  const auto index = static_cast<std::int32_t>(*count + 1);
  buffer_.ClearLines();
  entry.SetExtendedPointer(index);
  return WriteAt(index, lines);
}

dos::DosError ExtendedDatTexts::Replace(DirRecord& entry, const TextLines& lines, bool, bool& entry_changed) {
  // Written back in place also when nothing changed, as the original did.
  entry_changed = false;
  return WriteAt(entry.ExtendedPointer(), lines);
}

dos::DosError TextFileTexts::Use(dos::File file, dos::Journal& journal, std::string name) {
  file_ = std::move(file);
  journal_ = &journal;
  size_ = -1;
  // A file of texts: appended to, no records.
  dos::Result<int> target = journal.Adopt(file_, std::move(name), std::nullopt);
  if (!target) return target.error();
  journal_target_ = *target;
  return dos::DosError::kNone;
}

dos::DosError TextFileTexts::Sync() {
  if (dos::DosError written = journal_->Flush(); written != dos::DosError::kNone) return written;
  return file_.Sync();
}

dos::DosError TextFileTexts::Read(const DirRecord& entry, TextLines& lines) {
  const std::int32_t pointer = entry.ExtendedPointer();
  const std::int16_t size = entry.TextSize();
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
  if (size_ < 0) {
    auto size = file_.Size();
    if (!size) return size.error();
    size_ = static_cast<std::int64_t>(std::max(*size, journal_->PendingEnd(journal_target_)));
  }
  const std::vector<std::uint8_t> bytes = TextBytes(lines);
  // VPointer is 32 bits and 1-based: a text must start within them.
  if (size_ >= std::numeric_limits<std::int32_t>::max()) return dos::DosError::kDiskWrite;
  auto written = journal_->Write(journal_target_, static_cast<std::uint64_t>(size_), bytes, {true, {}});
  if (!written) return written.error();
  if (*written != bytes.size()) return dos::DosError::kDiskWrite;
  entry.SetExtendedPointer(static_cast<std::int32_t>(size_ + 1));
  entry.SetTextSize(static_cast<std::int16_t>(bytes.size()));
  size_ += static_cast<std::int64_t>(bytes.size());
  return dos::DosError::kNone;
}

dos::DosError TextFileTexts::Replace(DirRecord& entry, const TextLines& lines, bool changed, bool& entry_changed) {
  entry_changed = changed;
  if (!changed) return dos::DosError::kNone;
  return Add(entry, lines);
}

}  // namespace renegade
