/*
 * Checks how FindFileArea looks up a listing's name in FBASES.DAT and how it stops when there is
 * no answer. Area builds single records, PutBases or PutFile stores them in the data path, and
 * Find runs the lookup, turning a Stop into its exit code. What was found stays in found_, while
 * messages are read from the fixture's screen. FBASES.DAT must be in place before Find is called,
 * except where its absence is the case under test.
 */
#include "tunelore/file_area.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "renegade_fixture.h"
#include "renegade/file_base_record.h"

namespace {

using renegade_test::Bytes;
using renegade_test::PatternRecord;
using renegade_test::PutText;
using renegade::FileBaseRecord;

// The base name goes to byte 41 and the directory to byte 54, over a pattern seeded with the
// name's length, 4 for "MODS".
renegade::FileBaseRecord Area(std::string_view base_name, std::string_view area_dir) {
  auto record = PatternRecord<renegade::FileBaseRecord>(static_cast<std::uint8_t>(base_name.size()));
  PutText(record.bytes, 41, base_name);
  PutText(record.bytes, 54, area_dir);
  return record;
}

class FindFileAreaTest : public renegade_test::RenegadeFixture {
 protected:
  void PutBases(const std::vector<renegade::FileBaseRecord>& records) const {
    PutFile("FBASES.DAT", renegade_test::Concat(records));
  }
  // The exit code of the stop, or nothing when the lookup returned.
  std::optional<int> Find(const std::string& key) {
    // found_ is assigned only when the lookup returns; after a Stop it keeps its earlier value.
    try {
      found_ = tunelore::FindFileArea(program_, key);
    } catch (const tunelore::Stop& stop) {
      return stop.exit_code;
    }
    return std::nullopt;
  }

  tunelore::FileArea found_;  // what the last lookup found
};

TEST_F(FindFileAreaTest, MatchesTheUpperCasedNameWithDirAndTakesTheFirst) {
  const Bytes untouched = renegade_test::Concat(std::vector{Area("OTHER", "C:\\OTHER\\"), Area("MODS", "C:\\FILES\\"),
                                                            Area("MODS", "C:\\SECOND\\"), Area("EMPTY", "")});
  struct Case {
    std::string key;
    std::string area_dir;
  };
  const Case cases[] = {
      {"MODS.DIR", "C:\\FILES\\"},  // the first of two matches
      {"OTHER.DIR", "C:\\OTHER\\"},
      {"EMPTY.DIR", ""},  // files are then looked for in the current directory
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    PutFile("FBASES.DAT", untouched);
    // A marker that no record holds, so the EMPTY case passes only if the lookup really stored an
    // empty directory.
    found_.area_dir = "unset";
    EXPECT_EQ(Find(c.key), std::nullopt);
    EXPECT_EQ(found_.area_dir.view(), c.area_dir);
    EXPECT_EQ(GetFile("FBASES.DAT"), untouched);
  }
}

TEST_F(FindFileAreaTest, NoMatchStopsWithItsMessage) {
  // "MODS.DIR": a base name stored in lower case never matches the upper-cased key.
  const char* keys[] = {"MODS.DIR", "TUNES", "C:\\DATA\\TUNES.DIR", "NOPE.DIR", ""};
  // TUNES exists here, yet "TUNES" without .DIR and the key with a path in front both fail: the
  // whole key has to match.
  PutBases({Area("mods", "C:\\LOWER\\"), Area("TUNES", "C:\\FILES\\")});
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    // Cleared for each key, so a message from the previous round cannot satisfy the check.
    console_.ClearWindow();
    EXPECT_EQ(Find(key), tunelore::kOrderlyStopCode);
    EXPECT_THAT(Screen(), testing::HasSubstr("Error!  No file area for " + std::string(key) + " in " +
                                             data_path_ + "FBASES.DAT."));
  }
}

TEST_F(FindFileAreaTest, EmptyOrPartialFileHasNoArea) {
  for (std::size_t size : {std::size_t{0}, renegade::FileBaseRecord::kSize - 1}) {
    SCOPED_TRACE(size);
    Bytes partial = renegade_test::Concat(std::vector{Area("MODS", "C:\\FILES\\")});
    // Cut to nothing, or to one byte less than a record; even a matching name does not count
    // unless its record is complete.
    partial.resize(size);
    PutFile("FBASES.DAT", partial);
    EXPECT_EQ(Find("MODS.DIR"), tunelore::kOrderlyStopCode);
  }
}

TEST_F(FindFileAreaTest, MissingFileStopsWithItsMessage) {
  EXPECT_EQ(Find("MODS.DIR"), tunelore::kOrderlyStopCode);
  EXPECT_THAT(Screen(), testing::HasSubstr("Error! " + data_path_ + "FBASES.DAT not found!"));
}

}  // namespace
