#include "tunelore/extended_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "renegade_fixture.h"

namespace {

using renegade_test::Bytes;
using tunelore::ExtendedRecord;

class ExtendedFileTest : public renegade_test::RenegadeFixture {};

// The new record goes one behind the record count; the record at the count is left as the gap
// behind the old end, and a partial record at the end is not counted (its bytes stay).
TEST_F(ExtendedFileTest, NewRecordSkipsTheRecordAtTheCount) {
  struct Case {
    std::size_t old_size;
    std::int32_t index;
    std::size_t new_size;
  };
  const Case cases[] = {
      {0, 1, 2 * 204},
      {10 * 204, 11, 12 * 204},
      {10 * 204 + 50, 11, 12 * 204},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.old_size);
    Bytes old_bytes(c.old_size);
    for (std::size_t i = 0; i < old_bytes.size(); ++i) old_bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    PutFile("EXTENDED.DAT", old_bytes);
    program_.extended_record = renegade_test::PatternRecord<ExtendedRecord>(3);
    for (int n = 1; n <= 4; ++n) program_.extended_record.SetLine(n, "old");

    EXPECT_EQ(tunelore::NewExtendedRecord(program_), c.index);
    for (int n = 1; n <= 4; ++n) EXPECT_TRUE(program_.extended_record.Line(n).empty());
    // The file stands at the new index.
    ASSERT_EQ(program_.extended_file.Write(program_.extended_record.bytes), dos::DosError::kNone);
    tunelore::CloseExtended(program_);

    Bytes expected = old_bytes;
    expected.resize(c.new_size, 0);
    std::copy(program_.extended_record.bytes.begin(), program_.extended_record.bytes.end(),
              expected.end() - 204);
    EXPECT_EQ(GetFile("EXTENDED.DAT"), expected);
  }
}

TEST_F(ExtendedFileTest, OpeningAgainStartsAtRecordZero) {
  PutFile("EXTENDED.DAT", Bytes(3 * 204, 0));
  tunelore::OpenExtended(program_);
  ASSERT_EQ(program_.extended_file.Seek(2), dos::DosError::kNone);
  tunelore::OpenExtended(program_);
  EXPECT_EQ(program_.extended_file.position(), 0);
  tunelore::CloseExtended(program_);
}

TEST_F(ExtendedFileTest, MissingFileStopsWithItsMessage) {
  try {
    tunelore::NewExtendedRecord(program_);
    FAIL() << "no stop";
  } catch (const tunelore::Stop& stop) {
    EXPECT_EQ(stop.exit_code, tunelore::kOrderlyStopCode);
  }
  EXPECT_THAT(Screen(), testing::HasSubstr(data_path_ + "EXTENDED.DAT not found!"));
  EXPECT_FALSE(Exists("EXTENDED.DAT"));
}

// The four lines of an existing record are read whole, at the index named; an index behind
// the end or below zero is a read failure (error 100).
TEST_F(ExtendedFileTest, ReadsTheRecordAtTheIndexOrFails) {
  auto stored = renegade_test::PatternRecord<ExtendedRecord>(5);
  stored.SetLine(1, "second");
  Bytes file(204, 0);
  file.insert(file.end(), stored.bytes.begin(), stored.bytes.end());
  PutFile("EXTENDED.DAT", file);

  tunelore::ReadExtendedRecord(program_, 1);
  EXPECT_EQ(program_.extended_record.bytes, stored.bytes);
  for (std::int32_t index : {2, -2, INT32_MIN}) {
    SCOPED_TRACE(index);
    try {
      tunelore::ReadExtendedRecord(program_, index);
      FAIL() << "no failure";
    } catch (const dos::IoFailure& failure) {
      EXPECT_EQ(failure.error, dos::DosError::kReadPastEnd);
      EXPECT_EQ(failure.file, data_path_ + "EXTENDED.DAT");
    }
  }
}

}  // namespace
