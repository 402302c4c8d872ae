#include "tunelore/choose_layouts.h"
#include "renegade/layout_detection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <utility>
#include <string>
#include <vector>

#include "renegade_fixture.h"
#include "settings/settings.h"

namespace {

using renegade_test::Bytes;
using renegade_test::PutText;
using renegade::DirRecord;
using renegade::ExtendedLayout;
using renegade::ListingLayout;
using renegade::RecordLayouts;

constexpr auto k146 = renegade::ListingLayout::k146;
constexpr auto k148 = renegade::ListingLayout::k148;
// An EXTENDED.DAT record takes 204 bytes with four lines and 459 with nine, which is 51 bytes a
// line in both.
constexpr auto kFour = renegade::ExtendedLayout::kFourLines;
constexpr auto kNine = renegade::ExtendedLayout::kNineLines;

// The entries of a listing as Renegade writes them in the layout.
struct Entry {
  // -1 points at no record and passes even with an empty EXTENDED.DAT; other negative values, such
  // as -2, are refused.
  std::int32_t pointer = -1;
  std::string name = "SONG    .MOD";
  int date_length = 0;  // 0: the layout's own
};

Bytes Listing(renegade::ListingLayout layout, const std::vector<Entry>& entries) {
  Bytes out;
  for (const Entry& entry : entries) {
    renegade::DirRecord record = renegade_test::RenegadeDirRecord(layout, entry.name, "a tune", entry.pointer);
    // Offset 120 is the length byte of the upload date. Only the length changes here, the record
    // keeps its size and the date its characters.
    if (entry.date_length) record.bytes()[120] = static_cast<std::uint8_t>(entry.date_length);
    out.insert(out.end(), record.bytes().begin(), record.bytes().end());
  }
  return out;
}

// The lines as the program is set by the environment's text; "" leaves them unset.
renegade::LinesSetting LinesSet(const std::string& text) {
  const std::string entry = std::string(settings::kExtendedLines) + "=" + text;
  const char* const environment[] = {entry.c_str(), nullptr};
  const settings::Settings read = settings::Read(environment);
  return {settings::kExtendedLines, renegade::LinesOfCount(read.extended_lines),
          read.ProblemOf({settings::kExtendedLines})};
}

struct Case {
  const char* name;
  Bytes listing;
  std::uint64_t extended_size;
  std::string setting;
  std::optional<renegade::RecordLayouts> layouts;  // none: a stop
  std::string problem;                   // a part of the problem's text
};

TEST(DetectLayouts, ChoosesByListingSizePointersAndSetting) {
  const std::vector<Entry> plain(3);
  const Case cases[] = {
      // The listing's first upload date tells its layout.
      {"empty listing", {}, 0, "", renegade::RecordLayouts{k146, kFour}, ""},
      {"early", Listing(k146, plain), 3 * 204, "", renegade::RecordLayouts{k146, kFour}, ""},
      {"partial listing record", [] { Bytes b = Listing(k146, std::vector<Entry>(3)); b.resize(b.size() + 50); return b; }(),
       0, "", renegade::RecordLayouts{k146, kFour}, ""},
      {"y2k", Listing(k148, {{2}, {-1}, {0}}), 3 * 459, "", renegade::RecordLayouts{k148, kNine}, ""},
      {"y2k, empty EXTENDED.DAT", Listing(k148, plain), 0, "", renegade::RecordLayouts{k148, kNine}, ""},
      // With 146-byte records the size decides where it can, else four lines.
      {"size says nine", Listing(k146, {{1}}), 2 * 459, "", renegade::RecordLayouts{k146, kNine}, ""},
      {"empty listing, size says nine", {}, 459, "", renegade::RecordLayouts{k146, kNine}, ""},
      {"multiple of both", Listing(k146, {{8}}), 9 * 204, "", renegade::RecordLayouts{k146, kFour}, ""},
      {"partial record at the end", Listing(k146, {{3}}), 2 * 459 + 100, "", renegade::RecordLayouts{k146, kFour}, ""},
      {"pointer past four lines", Listing(k146, {{-1}, {9}}), 9 * 204, "", std::nullopt,
       "listing record 1 points at EXTENDED.DAT record 9, but EXTENDED.DAT (1836 bytes) holds 9 records of 204"},
      {"pointer past nine lines", Listing(k146, {{2}}), 2 * 459, "", std::nullopt,
       "points at EXTENDED.DAT record 2, but EXTENDED.DAT (918 bytes) holds 2 records of 459 bytes (nine lines)"},
      {"negative pointer", Listing(k146, {{-2}}), 3 * 204, "", std::nullopt, "points at EXTENDED.DAT record -2"},
      {"y2k pointer past the end", Listing(k148, {{3}}), 3 * 459, "", std::nullopt, "holds 3 records of 459"},
      {"y2k beside four lines", Listing(k148, plain), 3 * 204, "", std::nullopt,
       "EXTENDED.DAT holds 612 bytes, whole records of 204 bytes (four lines) and not of 459 (nine lines), but "
       "148-byte listing records go with nine lines"},
      // The setting overrides the choice and is checked the same way.
      {"set to nine", Listing(k146, {{0}}), 204 * 459, "9", renegade::RecordLayouts{k146, kNine}, ""},
      {"set to four", Listing(k148, {{5}}), 3 * 459 + 204, "4", renegade::RecordLayouts{k148, kFour}, ""},
      {"set against the size", Listing(k146, plain), 3 * 204, "9", std::nullopt,
       "whole records of 204 bytes (four lines) and not of 459 (nine lines), but TUNELORE_EXTENDED_LINES says 9"},
      {"set, pointer outside", Listing(k146, {{4}}), 9 * 204, "9", std::nullopt, "holds 4 records of 459"},
      {"bad setting", Listing(k146, plain), 0, "nine", std::nullopt,
       "TUNELORE_EXTENDED_LINES is \"nine\", where it may be 4 or 9"},
      // A listing that fits neither layout.
      {"odd date", Listing(k146, {{-1, "SONG    .MOD", 7}}), 0, "", std::nullopt,
       "first upload date (the length byte at offset 120) has 7 characters"},
      {"dates of 8 in 148-byte records", [] { Bytes b = Listing(k148, std::vector<Entry>(2)); b[120] = 8; return b; }(),
       0, "", std::nullopt, "holds 296 bytes, whole records of 148 bytes and not of 146"},
      {"long file name", Listing(k146, {{}, {}, {-1, std::string(13, 'X')}}), 0, "", std::nullopt,
       "listing record 2 read as a 146-byte record does not look like one: its file name has 13 characters"},
      {"dates change", Listing(k146, {{}, {-1, "SONG    .MOD", 6}}), 0, "", std::nullopt,
       "listing record 1 read as a 146-byte record does not look like one: its upload date has 6 characters, not 8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const renegade::LayoutVerdict verdict = renegade::DetectLayouts(c.listing, c.extended_size, LinesSet(c.setting));
    EXPECT_EQ(verdict.layouts, c.layouts) << verdict.problem.value_or("");
    if (!c.layouts) {
      EXPECT_THAT(verdict.problem, testing::Optional(testing::HasSubstr(c.problem)));
    }
  }
}

// Only the first records are looked at for their look; the pointers of all of them count.
TEST(DetectLayouts, LooksAtTheFirstRecordsAndEveryPointer) {
  std::vector<Entry> entries(40);
  entries[30].name = std::string(20, 'X');
  EXPECT_TRUE(renegade::DetectLayouts(Listing(k146, entries), 0, {}).layouts);
  entries[39].pointer = 1;
  EXPECT_THAT(renegade::DetectLayouts(Listing(k146, entries), 204, {}).problem,
              testing::Optional(testing::HasSubstr("listing record 39 points at EXTENDED.DAT record 1")));
}

// A record of the builds between the Y2K releases and 1.19, laid down by hand: FileName 0,
// Description 13, FilePoints 64, Downloaded 66, SizeMod 70, Blocks 71, OwnerNum 75,
// OwnerName 77, FileDate 114, DateN 118, VPointer 120, VTextSize 124, flags 126.
Bytes TransitionalRecord(const std::string& name, std::int32_t pointer) {
  Bytes record(127, 0);
  PutText(record, 0, name);
  PutText(record, 13, "a tune");
  record[70] = 100;  // SizeMod
  record[71] = 3;    // Blocks
  record[75] = 1;    // OwnerNum
  PutText(record, 77, "THE SYSOP");
  const std::uint32_t date = 1000000000;
  for (int i = 0; i < 4; ++i) record[114 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(date >> (8 * i));
  for (int i = 0; i < 4; ++i)
    record[120 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(pointer) >> (8 * i));
  return record;
}

// Neither generation reads it: refused with its name and what to do, beside either FBASES.DAT.
TEST(DetectLayouts, TransitionalListingsAreNamedAndRefused) {
  Bytes listing;
  for (const auto& [name, pointer] : {std::pair{"SONG    .MOD", -1}, std::pair{"TUNE    .MOD", 1}, std::pair{"A.ZIP", 9}}) {
    const Bytes record = TransitionalRecord(name, pointer);
    listing.insert(listing.end(), record.begin(), record.end());
  }
  EXPECT_TRUE(renegade::IsTransitionalListing(listing, listing.size()));
  for (const auto file_bases : {renegade::FileBaseLayout::k221, renegade::FileBaseLayout::k237}) {
    const renegade::LayoutVerdict verdict = renegade::DetectLayouts(listing, 20, {}, file_bases);
    EXPECT_FALSE(verdict.layouts);
    EXPECT_EQ(verdict.problem, std::string(renegade::kTransitionalListing));
  }
  EXPECT_THAT(std::string(renegade::kTransitionalListing),
              testing::StartsWith("a listing of 127-byte records, from a Renegade build between Y2K and 1.19"));
  // A record cut short, or not shaped as one, is no such listing.
  EXPECT_FALSE(renegade::IsTransitionalListing(std::span(listing).first(200), 200));
  Bytes odd = listing;
  odd[127 + 77] = 40;  // an owner's name of 40 characters
  EXPECT_FALSE(renegade::IsTransitionalListing(odd, odd.size()));
  // The listings of every other generation are read as before.
  EXPECT_FALSE(renegade::IsTransitionalListing(Listing(k146, std::vector<Entry>(127)), 127 * 146));
  EXPECT_TRUE(renegade::DetectLayouts(Listing(k146, std::vector<Entry>(127)), 0, {}).layouts);
}

class ChooseLayoutsTest : public renegade_test::RenegadeFixture {
 protected:
  const tunelore::FileArea mods_{"an area", "MODS.DIR", "", ""};

  // Areas of the data path, by their listings' names.
  static std::vector<tunelore::FileArea> Areas(const std::vector<std::string>& names) {
    std::vector<tunelore::FileArea> areas;
    for (const std::string& name : names) areas.push_back({"an area", name, "", ""});
    return areas;
  }
};

// The run's two buffers take the layouts found; a mismatch stops with what was seen and the
// setting named, and a missing file is left to the backup's message.
TEST_F(ChooseLayoutsTest, GivesTheBuffersTheirLayoutsOrStops) {
  PutFile("MODS.DIR", Listing(k148, {{0}}));
  PutFile("EXTENDED.DAT", Bytes(459, 0));
  tunelore::ChooseLayouts(program_, mods_);
  EXPECT_EQ(program_.layouts.listing, k148);
  EXPECT_EQ(program_.layouts.extended, kNine);

  PutFile("EXTENDED.DAT", Bytes(204, 0));
  try {
    tunelore::ChooseLayouts(program_, mods_);
    FAIL() << "no stop";
  } catch (const tunelore::Stop& stop) {
    EXPECT_EQ(stop.exit_code, tunelore::kOrderlyStopCode);
  }
  const std::string screen = Screen();
  EXPECT_THAT(screen, testing::HasSubstr("Error!  The record layout of " + data_path_ + "MODS.DIR and"));
  EXPECT_THAT(screen, testing::HasSubstr("EXTENDED.DAT holds 204 bytes"));
  EXPECT_THAT(screen, testing::HasSubstr("Nothing has been changed.\nTUNELORE_EXTENDED_LINES=4 or 9 sets the"));

  settings_.extended_lines = LinesSet("4");
  tunelore::ChooseLayouts(program_, mods_);
  EXPECT_EQ(program_.layouts.extended, kFour);

  std::filesystem::remove(HostPath("EXTENDED.DAT"));
  EXPECT_NO_THROW(tunelore::ChooseLayouts(program_, mods_));
  std::filesystem::remove(HostPath("MODS.DIR"));
  EXPECT_NO_THROW(tunelore::ChooseLayouts(program_, mods_));
}

// The run reads a long listing a block at a time: a pointer far behind the first block, or in
// the last partial block, still stops the run.
TEST_F(ChooseLayoutsTest, EveryPointerOfALongListingIsChecked) {
  PutFile("EXTENDED.DAT", Bytes(2 * 204, 0));
  for (std::size_t bad : {std::size_t{0}, std::size_t{1500}, std::size_t{2399}}) {
    SCOPED_TRACE(bad);
    std::vector<Entry> entries(2400);
    entries[bad].pointer = 2;
    PutFile("MODS.DIR", Listing(k146, entries));
    EXPECT_THROW(tunelore::ChooseLayouts(program_, mods_), tunelore::Stop);
    EXPECT_THAT(Screen(), testing::HasSubstr("listing record " + std::to_string(bad) +
                                             " points at EXTENDED.DAT record 2"));
    entries[bad].pointer = 1;
    PutFile("MODS.DIR", Listing(k146, entries));
    EXPECT_NO_THROW(tunelore::ChooseLayouts(program_, mods_));
  }
}

// All areas share EXTENDED.DAT: their listings must agree on its layout, but an empty one
// has no say.
TEST_F(ChooseLayoutsTest, ListingsOfOneRunShareTheExtendedLayout) {
  PutFile("EXTENDED.DAT", {});
  PutFile("MODS.DIR", Listing(k148, {{}}));
  PutFile("EMPTY.DIR", {});
  PutFile("GENERAL.DIR", Listing(k146, {{}}));

  tunelore::ChooseSharedLayouts(program_, Areas({"EMPTY.DIR", "MODS.DIR"}));
  EXPECT_EQ(program_.layouts.extended, kNine);
  try {
    tunelore::ChooseSharedLayouts(program_, Areas({"MODS.DIR", "EMPTY.DIR", "GENERAL.DIR"}));
    FAIL() << "no stop";
  } catch (const tunelore::Stop& stop) {
    EXPECT_EQ(stop.exit_code, tunelore::kOrderlyStopCode);
  }
  EXPECT_THAT(Screen(), testing::HasSubstr("Error!  The listings disagree on the layout of " + data_path_ +
                                           "EXTENDED.DAT:\nMODS.DIR goes with nine lines, as 148-byte listing"));
  EXPECT_THAT(Screen(), testing::HasSubstr("GENERAL.DIR with four lines, the early four, since nothing tells four lines"));

  settings_.extended_lines = LinesSet("9");
  tunelore::ChooseSharedLayouts(program_, Areas({"MODS.DIR", "GENERAL.DIR"}));
  EXPECT_EQ(program_.layouts.listing, k146);
  EXPECT_EQ(program_.layouts.extended, kNine);
}

}  // namespace
