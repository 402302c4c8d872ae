/*
 * Checks that three fixed-size record types read and write their fields at exact byte offsets and
 * leave the other bytes alone. Texts are stored as a length byte followed by characters, and
 * numbers low byte first. A test usually builds a record with PatternRecord, plants fields with
 * PutText or by index, and then calls the accessors. For a write it copies the record first and
 * compares the two byte by byte, so a stray write shows up as a position. DirRecord and
 * ExtendedRecord expose their buffer through bytes(), FileBaseRecord as a plain member.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/record_bytes.h"
#include "renegade/dir_record.h"
#include "renegade/extended_record.h"
#include "renegade/file_base_record.h"

namespace {

using renegade_test::PatternRecord;
using renegade_test::PutText;
using renegade::DirRecord;
using renegade::ExtendedRecord;
using renegade::FileBaseRecord;

// Positions where two buffers differ.
template <class Record>
std::vector<std::size_t> Changed(const Record& before, const Record& after) {
  // Positions come out in ascending order, so a result can be compared with a sorted list. The
  // loop runs over the size of before, so after must be at least as long.
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < before.bytes().size(); ++i)
    if (before.bytes()[i] != after.bytes()[i]) out.push_back(i);
  return out;
}

TEST(DirRecord, ReadsItsFieldsAtTheirOffsets) {
  auto record = PatternRecord<renegade::DirRecord>(1);
  // The twelve characters fill the name field whole: length byte at 0, characters at 1 to 12, and
  // the description's length byte follows at 13.
  PutText(record.bytes(), 0, "SONG    .MOD");
  PutText(record.bytes(), 13, "a tune");
  for (int i = 0; i < 4; ++i) record.bytes()[131 + i] = 0xFF;
  EXPECT_EQ(record.FileName().view(), "SONG    .MOD");
  EXPECT_EQ(record.Description().view(), "a tune");
  EXPECT_EQ(record.ExtendedPointer(), renegade::kNoExtendedRecord);
}

TEST(DirRecord, ExtendedPointerIsLittleEndianThirtyTwoBits) {
  struct Case {
    std::array<std::uint8_t, 4> stored;
    std::int32_t value;
  };
  // The fourth case works out as 0x00012710, that is 65536 + 10000 = 75536. The last two need the
  // sign kept: they are the values just below -1 and at the bottom of the range.
  const Case cases[] = {
      {{0, 0, 0, 0}, 0},
      {{0xFF, 0xFF, 0xFF, 0xFF}, -1},
      {{0x00, 0x80, 0x00, 0x00}, 32768},   // beyond a 16-bit index
      {{0x10, 0x27, 0x01, 0x00}, 75536},
      {{0xFE, 0xFF, 0xFF, 0xFF}, -2},
      {{0x00, 0x00, 0x00, 0x80}, INT32_MIN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto record = PatternRecord<renegade::DirRecord>(2);
    std::copy(c.stored.begin(), c.stored.end(), record.bytes().begin() + 131);
    EXPECT_EQ(record.ExtendedPointer(), c.value);

    // A second record from the same pattern number takes the write, so the setter is checked
    // without the bytes copied in for the read.
    auto written = PatternRecord<renegade::DirRecord>(2);
    const auto before = written;
    written.SetExtendedPointer(c.value);
    EXPECT_EQ(std::vector(written.bytes().begin() + 131, written.bytes().begin() + 135),
              std::vector(c.stored.begin(), c.stored.end()));
    // Only a range is asked for, since a pointer byte that already held the new value does not
    // count as changed.
    for (std::size_t i : Changed(before, written)) EXPECT_TRUE(i >= 131 && i < 135) << i;
  }
}

TEST(DirRecord, SettingTheDescriptionChangesOnlyItsLengthAndCharacters) {
  auto record = PatternRecord<renegade::DirRecord>(3);
  const auto before = record;
  record.SetDescription("abc");
  EXPECT_EQ(record.Description().view(), "abc");
  // Position 13 is the length byte and 14 to 16 hold the three characters.
  for (std::size_t i : Changed(before, record)) EXPECT_TRUE(i >= 13 && i <= 16) << i;

  // A text longer than the field is cut at 60; byte 74 behind the field stays.
  record.SetDescription(std::string(70, 'x'));
  // The characters start at 14, so sixty of them end at 73.
  EXPECT_EQ(record.Description().view(), std::string(60, 'x'));
  EXPECT_EQ(record.bytes()[74], before.bytes()[74]);
}

// In 148-byte records the pointer lies two bytes further on, behind the longer date; the other
// fields stay where they were.
TEST(DirRecord, LaterRecordsHoldThePointerAtOffset133) {
  auto record = PatternRecord<renegade::DirRecord>(11, renegade::ListingLayout::k148);
  ASSERT_EQ(record.bytes().size(), 148u);
  PutText(record.bytes(), 13, "a tune");
  PutText(record.bytes(), 120, "03/14/1995");
  const auto before = record;
  // Four different bytes make the order visible: the low byte 0x01 goes to 133 and the high byte
  // 0x04 to 136.
  record.SetExtendedPointer(0x04030201);
  EXPECT_EQ(Changed(before, record), (std::vector<std::size_t>{133, 134, 135, 136}));
  EXPECT_EQ(record.bytes()[133], 0x01);
  EXPECT_EQ(record.ExtendedPointer(), 0x04030201);
  EXPECT_EQ(record.Description().view(), "a tune");
  EXPECT_EQ(record.UploadDateLength(), 10);
}

TEST(ExtendedRecord, LinesLieFiftyOneBytesApart) {
  auto record = PatternRecord<renegade::ExtendedRecord>(4);
  const std::string four(50, '4');
  PutText(record.bytes(), 0, "one");
  PutText(record.bytes(), 51, "");
  PutText(record.bytes(), 102, "three");
  PutText(record.bytes(), 153, four);
  EXPECT_EQ(record.Line(1).view(), "one");
  EXPECT_TRUE(record.Line(2).empty());
  EXPECT_EQ(record.Line(3).view(), "three");
  EXPECT_EQ(record.Line(4).view(), four);

  const auto before = record;
  record.SetLine(3, "3");
  // The length at 102 drops from 5 to 1 and the first character at 103 becomes '3'. The old "hree"
  // stays behind it, as the setter does not blank the rest of the field.
  EXPECT_EQ(Changed(before, record), (std::vector<std::size_t>{102, 103}));

  const auto filled = record;
  record.ClearLines();
  for (int n = 1; n <= 4; ++n) EXPECT_TRUE(record.Line(n).empty());
  for (std::size_t i : Changed(filled, record)) EXPECT_TRUE(i == 0 || i == 102 || i == 153) << i;
}

TEST(ExtendedRecord, NineLinesFillFourHundredFiftyNineBytes) {
  auto record = PatternRecord<renegade::ExtendedRecord>(12, renegade::ExtendedLayout::kNineLines);
  ASSERT_EQ(record.bytes().size(), 459u);
  ASSERT_EQ(record.line_count(), 9);
  PutText(record.bytes(), 408, "nine");
  EXPECT_EQ(record.Line(9).view(), "nine");
  for (int n = 1; n <= 9; ++n) record.SetLine(n, "x");
  const auto filled = record;
  record.ClearLines(5);
  EXPECT_EQ(Changed(filled, record), (std::vector<std::size_t>{204, 255, 306, 357, 408}));
  EXPECT_EQ(record.Line(4).view(), "x");
}

TEST(FileBaseRecord, ReadsBaseNameAndAreaDir) {
  auto record = PatternRecord<renegade::FileBaseRecord>(5);
  // The base name takes a length byte and up to 12 characters from 41, which ends right before the
  // area folder at 54.
  PutText(record.bytes, 41, "MODS");
  PutText(record.bytes, 54, "C:\\FILES\\MODS\\");
  EXPECT_EQ(record.DirBaseName().view(), "MODS");
  EXPECT_EQ(record.AreaDir().view(), "C:\\FILES\\MODS\\");
}

// The flag that keeps an area's listing in its download path: bit 2 of the status byte at 163
// in 237-byte records (fbdirdlpath), of FAFlags at 220 in 221-byte ones; no other bit counts.
TEST(FileBaseRecord, ListingInAreaDirIsBitTwoOfItsLayoutsFlags) {
  struct Case {
    renegade::FileBaseLayout layout;
    std::size_t offset;
    std::uint8_t flags;
    bool in_area_dir;
  };
  // 0xFB is every bit except 0x04, so it must read as false. The cases that set the flag at the
  // other layout's offset also expect false, which needs a new record to have the bit clear at its
  // own offset.
  const Case cases[] = {
      {renegade::FileBaseLayout::k237, 163, 0x04, true},  {renegade::FileBaseLayout::k237, 163, 0xFB, false},
      {renegade::FileBaseLayout::k237, 163, 0x00, false}, {renegade::FileBaseLayout::k237, 220, 0x04, false},
      {renegade::FileBaseLayout::k221, 220, 0x04, true},  {renegade::FileBaseLayout::k221, 220, 0xFB, false},
      {renegade::FileBaseLayout::k221, 163, 0x04, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + "=" + std::to_string(c.flags));
    renegade::FileBaseRecord record(c.layout);
    record.bytes[c.offset] = c.flags;
    EXPECT_EQ(record.ListingInAreaDir(), c.in_area_dir);
  }
}

// A length byte larger than its field is read cut at the field's maximum, and AreaDir at the
// record's end.
TEST(Records, OversizeLengthBytesAreCut) {
  auto dir = PatternRecord<renegade::DirRecord>(6);
  dir.bytes()[0] = 200;
  dir.bytes()[13] = 255;
  EXPECT_EQ(dir.FileName().size(), 12u);
  EXPECT_EQ(dir.FileName().view(), std::string_view(reinterpret_cast<const char*>(&dir.bytes()[1]), 12));
  EXPECT_EQ(dir.Description().size(), 60u);

  auto extended = PatternRecord<renegade::ExtendedRecord>(7);
  extended.bytes()[153] = 99;
  EXPECT_EQ(extended.Line(4).size(), 50u);

  auto base = PatternRecord<renegade::FileBaseRecord>(8);
  // 13 is the smallest length that is too large for this field.
  base.bytes[41] = 13;
  base.bytes[54] = 255;
  EXPECT_EQ(base.DirBaseName().size(), 12u);
  // The characters start at 55, so a 237-byte record has room for 237 - 55 = 182 of them, the last
  // at 236. Taking the length of 255 as it stands would read on to position 309.
  EXPECT_EQ(base.AreaDir().size(), 182u);
  EXPECT_EQ(static_cast<std::uint8_t>(base.AreaDir().view().back()), base.bytes[236]);
}

// Rewriting the fields with what was read leaves every byte as it was, uninterpreted or not.
TEST(Records, RewritingWhatWasReadKeepsEveryByte) {
  auto dir = PatternRecord<renegade::DirRecord>(9);
  // The text gives the field a length within its maximum. An oversize length would be read cut and
  // written back smaller, which would change the byte.
  PutText(dir.bytes(), 13, "tune");
  const auto dir_before = dir;
  dir.SetDescription(dir.Description());
  dir.SetExtendedPointer(dir.ExtendedPointer());
  EXPECT_EQ(dir, dir_before);

  auto extended = PatternRecord<renegade::ExtendedRecord>(10);
  for (int n = 1; n <= 4; ++n) PutText(extended.bytes(), 51 * (n - 1), "line " + std::to_string(n));
  const auto extended_before = extended;
  for (int n = 1; n <= 4; ++n) extended.SetLine(n, extended.Line(n));
  EXPECT_EQ(extended, extended_before);
}

}  // namespace
