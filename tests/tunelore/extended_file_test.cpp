#include "tunelore/extended_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "renegade_fixture.h"

namespace {

using renegade_test::Bytes;
using renegade::ExtendedLayout;
using renegade::ExtendedRecord;

class ExtendedFileTest : public renegade_test::RenegadeFixture {
 protected:
  // EXTENDED.DAT's texts in the layout, its file opened as the run opens it.
  renegade::ExtendedDatTexts& UseTexts(renegade::ExtendedLayout layout) {
    program_.layouts.extended = layout;
    auto texts = std::make_unique<renegade::ExtendedDatTexts>(layout);
    renegade::ExtendedDatTexts& made = *texts;
    program_.texts = std::move(texts);
    tunelore::OpenTexts(program_, area_);
    return made;
  }

  const tunelore::FileArea area_{"", "MODS.DIR", "", ""};
};

// The new record goes one behind the record count, counted in records of the layout; the
// record at the count is left as the gap behind the old end, and a partial record at the end
// is not counted (its bytes stay). The new record is the one buffer with its lines emptied
// and the text's lines set.
TEST_F(ExtendedFileTest, NewRecordSkipsTheRecordAtTheCount) {
  struct Case {
    renegade::ExtendedLayout layout;
    std::size_t old_size;
    std::int32_t index;
    std::size_t new_size;
  };
  const auto four = renegade::ExtendedLayout::kFourLines;
  const auto nine = renegade::ExtendedLayout::kNineLines;
  const Case cases[] = {
      {four, 0, 1, 2 * 204},
      {four, 10 * 204, 11, 12 * 204},
      {four, 10 * 204 + 50, 11, 12 * 204},
      {nine, 0, 1, 2 * 459},
      {nine, 10 * 459, 11, 12 * 459},
      {nine, 9 * 204, 5, 6 * 459},  // 1836 bytes: 9 records of 204, 4 of 459
      {nine, 10 * 459 + 204, 11, 12 * 459},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.old_size) + (c.layout == nine ? " nine lines" : " four lines"));
    Bytes old_bytes(c.old_size);
    for (std::size_t i = 0; i < old_bytes.size(); ++i) old_bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    PutFile("EXTENDED.DAT", old_bytes);
    renegade::ExtendedDatTexts& texts = UseTexts(c.layout);
    texts.buffer() = renegade_test::PatternRecord<renegade::ExtendedRecord>(3, c.layout);
    const int lines = texts.buffer().line_count();
    for (int n = 1; n <= lines; ++n) texts.buffer().SetLine(n, "old");
    ExtendedRecord expected_record = texts.buffer();
    expected_record.ClearLines();
    expected_record.SetLine(1, "new");

    renegade::DirRecord entry;
    ASSERT_EQ(texts.Add(entry, {"new"}), dos::DosError::kNone);
    EXPECT_EQ(entry.ExtendedPointer(), c.index);
    EXPECT_EQ(texts.buffer(), expected_record);
    tunelore::CloseTexts(program_, area_);

    Bytes expected = old_bytes;
    expected.resize(c.new_size, 0);
    const auto record = expected_record.bytes();
    std::copy(record.begin(), record.end(), expected.end() - static_cast<std::ptrdiff_t>(record.size()));
    EXPECT_EQ(GetFile("EXTENDED.DAT"), expected);
  }
}

TEST_F(ExtendedFileTest, MissingFileStopsWithItsMessage) {
  try {
    UseTexts(renegade::ExtendedLayout::kFourLines);
    FAIL() << "no stop";
  } catch (const tunelore::Stop& stop) {
    EXPECT_EQ(stop.exit_code, tunelore::kOrderlyStopCode);
  }
  EXPECT_THAT(Screen(), testing::HasSubstr(data_path_ + "EXTENDED.DAT not found!"));
  EXPECT_FALSE(Exists("EXTENDED.DAT"));
}

// An existing record is read whole, in the layout's size, at the index named; an index behind
// the end or below zero is a read failure (error 100).
TEST_F(ExtendedFileTest, ReadsTheRecordAtTheIndexOrFails) {
  for (renegade::ExtendedLayout layout : {renegade::ExtendedLayout::kFourLines, renegade::ExtendedLayout::kNineLines}) {
    auto stored = renegade_test::PatternRecord<renegade::ExtendedRecord>(5, layout);
    stored.SetLine(1, "second");
    Bytes file(stored.size(), 0);
    file.insert(file.end(), stored.bytes().begin(), stored.bytes().end());
    PutFile("EXTENDED.DAT", file);
    SCOPED_TRACE(file.size());

    renegade::ExtendedDatTexts& texts = UseTexts(layout);
    renegade::DirRecord entry;
    entry.SetExtendedPointer(1);
    renegade::TextLines lines;
    ASSERT_EQ(texts.Read(entry, lines), dos::DosError::kNone);
    EXPECT_EQ(texts.buffer(), stored);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(stored.line_count()));
    EXPECT_EQ(lines[0].str(), "second");
    for (std::int32_t index : {2, -2, INT32_MIN}) {
      SCOPED_TRACE(index);
      entry.SetExtendedPointer(index);
      EXPECT_EQ(texts.Read(entry, lines), dos::DosError::kReadPastEnd);
    }
    tunelore::CloseTexts(program_, area_);
  }
}

}  // namespace
