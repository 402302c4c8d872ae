#pragma once
// An entry's extended text, as each generation of Renegade's file bases keeps it, behind one
// interface chosen once per run: EXTENDED.DAT records of four or nine lines for the early and
// Y2K releases, the area's .EXT file of strings for the releases of today. Every write goes
// through the run's journal.

#include <cstdint>
#include <memory>
#include <string>

#include "dos/dos_error.h"
#include "dos/file.h"
#include "dos/journal.h"
#include "renegade/dir_record.h"
#include "renegade/extended_record.h"
#include "renegade/record_layout.h"
#include "renegade/text_file.h"

namespace renegade {

class ExtendedTexts {
 public:
  virtual ~ExtendedTexts() = default;

  // The most lines a text holds: 4, 9 or 99.
  virtual int MostLines() const = 0;
  // True where a text is a record of MostLines() lines, empty ones among them (EXTENDED.DAT);
  // false where only filled lines are stored, one after the other (.EXT).
  virtual bool FixedLines() const = 0;

  // Takes the open file of the texts; every write goes through journal, naming it by name,
  // and reads see what the journal holds for it.
  virtual dos::DosError Use(dos::File file, dos::Journal& journal, std::string name) = 0;
  virtual bool is_open() const = 0;

  // The text entry points at (it has one).
  virtual dos::DosError Read(const DirRecord& entry, TextLines& lines) = 0;
  // Writes lines as the new text of an entry that had none and points entry at it; the caller
  // writes the listing record afterwards.
  virtual dos::DosError Add(DirRecord& entry, const TextLines& lines) = 0;
  // Stores lines over the text Read gave (changed tells whether they differ from it). Says
  // in entry_changed whether the listing record now points elsewhere and must be written.
  virtual dos::DosError Replace(DirRecord& entry, const TextLines& lines, bool changed, bool& entry_changed) = 0;

  virtual dos::DosError Sync() = 0;
  virtual dos::DosError Close() = 0;
};

// The texts of the layouts chosen for the run.
std::unique_ptr<ExtendedTexts> TextsOf(const RecordLayouts& layouts);

// EXTENDED.DAT: one record of four or nine lines per text, rewritten in place; a new text is
// a new record one behind the record count where the file ends when it is written, as the
// original made them.
class ExtendedDatTexts final : public ExtendedTexts {
 public:
  explicit ExtendedDatTexts(ExtendedLayout layout) : buffer_(layout) {}

  int MostLines() const override { return buffer_.line_count(); }
  bool FixedLines() const override { return true; }
  dos::DosError Use(dos::File file, dos::Journal& journal, std::string name) override;
  bool is_open() const override { return file_.is_open(); }
  dos::DosError Read(const DirRecord& entry, TextLines& lines) override;
  dos::DosError Add(DirRecord& entry, const TextLines& lines) override;
  dos::DosError Replace(DirRecord& entry, const TextLines& lines, bool changed, bool& entry_changed) override;
  dos::DosError Sync() override { return file_.Sync(); }
  dos::DosError Close() override { return file_.Close(); }

  // The one record buffer: a new record is it with its lines emptied, the bytes behind them
  // kept, as the original's one buffer was.
  ExtendedRecord& buffer() { return buffer_; }

 private:
  // Puts lines into the buffer, empty ones behind them.
  void Fill(const TextLines& lines);
  dos::DosError WriteAt(std::int32_t index, const TextLines& lines);

  ExtendedRecord buffer_;
  dos::RecordFile file_;
};

// The area's .EXT file: a changed text is appended where the file ends when it is written,
// as Renegade writes one, then VPointer and VTextSize point at it; the old text stays,
// unreferenced.
class TextFileTexts final : public ExtendedTexts {
 public:
  int MostLines() const override { return kMostTextLines; }
  bool FixedLines() const override { return false; }
  dos::DosError Use(dos::File file, dos::Journal& journal, std::string name) override;
  bool is_open() const override { return file_.is_open(); }
  dos::DosError Read(const DirRecord& entry, TextLines& lines) override;
  dos::DosError Add(DirRecord& entry, const TextLines& lines) override;
  dos::DosError Replace(DirRecord& entry, const TextLines& lines, bool changed, bool& entry_changed) override;
  dos::DosError Sync() override;
  dos::DosError Close() override { return file_.Close(); }

 private:
  dos::File file_;
  dos::Journal* journal_ = nullptr;
  int journal_target_ = -1;
  std::vector<std::uint8_t> read_;
};

}  // namespace renegade
