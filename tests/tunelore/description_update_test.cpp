#include "tunelore/description_update.h"
#include "tunelore/extended_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "renegade_fixture.h"

namespace {

using renegade_test::Bytes;
using renegade_test::PatternRecord;
using renegade_test::PutText;
using renegade::DirRecord;
using renegade::ExtendedRecord;
using Lines = std::vector<std::string>;

const std::string kSummary = "\"cosmic drift\" - Length 36.  15 samples.";
const Lines kModLines = {"MOD name: \"cosmic drift\"", "Samples : 15", "Length  : 36", "Patterns: 21"};

// The example module: title cosmic drift, M.K., song length 36, 15 samples, highest 21.
Bytes ExampleModule() {
  Bytes bytes(1087, 0);
  const std::string title = "cosmic drift";
  std::copy(title.begin(), title.end(), bytes.begin());
  for (int k = 0; k < 15; ++k) bytes[45 + 30 * k] = 64;
  bytes[950] = 36;
  bytes[952 + 10] = 21;
  std::copy_n("M.K.", 4, bytes.begin() + 1080);
  return bytes;
}

Bytes XmModule() {
  Bytes bytes = ExampleModule();
  const std::string magic = "Extended Module: ar";
  std::copy(magic.begin(), magic.end(), bytes.begin());
  std::fill_n(bytes.begin() + 1080, 4, 0);
  return bytes;
}

class UpdateTest : public renegade_test::RenegadeFixture {
 protected:
  static constexpr std::int32_t kEntry = 1;       // the listing record being described
  static constexpr std::size_t kExtendedCount = 3;  // records in EXTENDED.DAT at the start

  UpdateTest() {
    UseLayouts({});
    PutFile("SONG.MOD", ExampleModule());
  }

  std::size_t ListingSize() const { return renegade::ListingRecordSize(layouts_.listing); }
  std::size_t ExtendedSize() const { return renegade::ExtendedRecordSize(layouts_.extended); }
  int LineCount() const { return renegade::LineCount(layouts_.extended); }
  // The run's layouts, as ChooseLayouts gives them to the two buffers.
  void UseLayouts(renegade::RecordLayouts layouts) {
    layouts_ = layouts;
    record_ = renegade::DirRecord(layouts.listing);
    program_.layouts = layouts;
    auto texts = std::make_unique<renegade::ExtendedDatTexts>(layouts.extended);
    texts->buffer() = renegade_test::PatternRecord<renegade::ExtendedRecord>(200, layouts.extended);
    buffer_ = &texts->buffer();
    program_.texts = std::move(texts);
  }

  // A listing of three records; record kEntry has the given description and pointer.
  void PutListing(const std::string& description, std::int32_t pointer, std::int32_t entry = kEntry) {
    listing_.assign(static_cast<std::size_t>(entry + 2) * ListingSize(), 0);
    for (std::int32_t i : {std::int32_t{0}, entry, entry + 1}) {
      auto record = PatternRecord<renegade::DirRecord>(static_cast<std::uint8_t>(i), layouts_.listing);
      PutText(record.bytes(), 0, "SONG    .MOD");
      PutText(record.bytes(), 13, i == entry ? description : "neighbour");
      record.SetExtendedPointer(i == entry ? pointer : -1);
      std::copy(record.bytes().begin(), record.bytes().end(), listing_.begin() + ListingSize() * i);
    }
    PutFile("MODS.DIR", listing_);
  }
  // kExtendedCount records of other texts; the one at index holds lines.
  void PutExtended(std::int32_t index, const Lines& lines, std::size_t count = kExtendedCount) {
    extended_.assign(count * ExtendedSize(), 0);
    for (std::size_t i = 0; i < count; ++i) {
      auto record = PatternRecord<renegade::ExtendedRecord>(static_cast<std::uint8_t>(100 + i), layouts_.extended);
      for (int n = 1; n <= LineCount(); ++n) record.SetLine(n, "other " + std::to_string(n));
      if (static_cast<std::int32_t>(i) == index)
        for (int n = 1; n <= LineCount(); ++n) PutText(record.bytes(), 51 * (n - 1), lines.at(n - 1));
      std::copy(record.bytes().begin(), record.bytes().end(), extended_.begin() + ExtendedSize() * i);
    }
    PutFile("EXTENDED.DAT", extended_);
  }

  // What the walk does around one entry: read the record, process the module, and check that
  // the listing stands behind the entry. An uninterpreted byte of the record in memory is
  // marked, so that a write of the record shows in the file.
  void Process(const std::string& module_name, std::int32_t entry = kEntry) {
    auto opened = dos_->Open(data_path_ + "MODS.DIR");
    ASSERT_TRUE(opened.ok());
    dos::RecordFile listing(std::move(*opened), ListingSize());
    ASSERT_EQ(listing.Seek(entry), dos::DosError::kNone);
    ASSERT_EQ(listing.Read(record_.bytes()), dos::DosError::kNone);
    record_.bytes()[140] ^= 0xFF;
    read_record_ = record_;
    tunelore::ProcessModule(program_, {area_, listing, entry, record_}, data_path_ + module_name);
    EXPECT_EQ(listing.position(), entry + 1);
    EXPECT_EQ(listing.Close(), dos::DosError::kNone);
    // The run keeps EXTENDED.DAT open; each case is a run of its own.
    tunelore::CloseTexts(program_, area_);
  }

  struct UpdateCase {
    const char* name;
    int mode;
    std::string description;
    std::int32_t pointer;  // -1, or the index of an existing EXTENDED.DAT record
    Lines lines;           // of that record
    // Afterwards:
    bool listing_written;
    std::string new_description;
    std::int32_t new_pointer;
    Lines new_lines;                // of the record at new_pointer
    bool without_extended = false;  // EXTENDED.DAT is missing: the case must not open it
  };

  // Runs the case on a fresh listing and EXTENDED.DAT and compares both files byte for byte.
  void Check(const UpdateCase& c) {
    const std::int32_t kNew = kExtendedCount + 1;  // behind the gap record
    settings_.process_mode = tunelore::ProcessMode(static_cast<std::uint8_t>(c.mode));
    PutListing(c.description, c.pointer);
    if (c.without_extended) {
      std::filesystem::remove(HostPath("EXTENDED.DAT"));
    } else {
      PutExtended(c.pointer, c.lines);
    }
    const renegade::ExtendedRecord buffer_before = *buffer_;

    Process("SONG.MOD");

    Bytes expected_listing = listing_;
    if (c.listing_written) {
      renegade::DirRecord expected = read_record_;
      expected.SetDescription(c.new_description);
      expected.SetExtendedPointer(c.new_pointer);
      std::copy(expected.bytes().begin(), expected.bytes().end(), expected_listing.begin() + ListingSize() * kEntry);
    }
    EXPECT_EQ(GetFile("MODS.DIR"), expected_listing);

    if (c.without_extended) {
      EXPECT_FALSE(Exists("EXTENDED.DAT"));
      return;
    }
    Bytes expected_extended = extended_;
    renegade::ExtendedRecord expected(layouts_.extended);
    if (c.new_pointer == kNew) {
      expected = buffer_before;  // the new record is the buffer with its lines set
      expected_extended.resize((kNew + 1) * ExtendedSize(), 0);
    } else {
      std::copy_n(extended_.begin() + ExtendedSize() * c.new_pointer, ExtendedSize(), expected.bytes().begin());
    }
    for (int n = 1; n <= LineCount(); ++n)
      if (c.new_pointer == kNew || c.new_lines.at(n - 1) != c.lines.at(n - 1)) expected.SetLine(n, c.new_lines.at(n - 1));
    std::copy(expected.bytes().begin(), expected.bytes().end(), expected_extended.begin() + ExtendedSize() * c.new_pointer);
    EXPECT_EQ(GetFile("EXTENDED.DAT"), expected_extended);
  }

  Bytes listing_, extended_;
  renegade::ExtendedRecord* buffer_ = nullptr;  // the one record buffer of EXTENDED.DAT's texts
  renegade::DirRecord record_;       // the entry's record, as the walk reads it
  renegade::DirRecord read_record_;
  renegade::RecordLayouts layouts_;
  const tunelore::FileArea area_{"", "MODS.DIR", "", ""};  // MODS.DIR in the data path
};

constexpr renegade::ListingLayout kListingLayouts[] = {renegade::ListingLayout::k146, renegade::ListingLayout::k148};

TEST_F(UpdateTest, EachModeWritesWhatItsCaseSays) {
  const std::string& S = kSummary;
  const Lines none = {"", "", "", ""};
  const Lines full = {"a", "b", "c", "d"};
  const std::int32_t kNew = kExtendedCount + 1;  // behind the gap record
  const UpdateCase cases[] = {
      {"1: empty description", 1, "", -1, none, true, S, -1, none, true},
      {"1: empty description, extended", 1, "", 2, full, true, S, 2, full, true},
      {"1: no extended", 1, "other", -1, none, true, "other", kNew, {S, "", "", ""}},
      // Mode 1 does not compare Description with SummaryLine.
      {"1: description is summary", 1, S, -1, none, true, S, kNew, {S, "", "", ""}},
      {"1: stops at first empty", 1, "other", 2, {"a", "", S, ""}, false, "other", 2, {"a", S, S, ""}},
      {"1: summary there", 1, "other", 2, {"a", S, "", ""}, false, "other", 2, {"a", S, "", ""}},
      {"1: four other lines", 1, "other", 2, full, false, "other", 2, full},
      {"1: pointer 0", 1, "other", 0, {"z", "", "", ""}, false, "other", 0, {"z", S, "", ""}},
      {"2: description is summary", 2, S, 2, none, false, S, 2, none, true},
      {"2: empty description", 2, "", -1, none, true, S, -1, none, true},
      {"2: no extended", 2, "other", -1, none, true, "other", kNew, {S, "", "", ""}},
      {"2: first empty", 2, "other", 2, {"", "b", "", ""}, false, "other", 2, {S, "b", "", ""}},
      {"2: no comparison", 2, "other", 2, {S, "", "", ""}, false, "other", 2, {S, S, "", ""}},
      {"2: line 4 empty", 2, "other", 2, {"a", "b", "c", ""}, false, "other", 2, {"a", "b", "c", S}},
      {"2: four full lines", 2, "other", 2, full, false, "other", 2, {"a", "b", "c", S}},
      {"3: other description", 3, "other", 2, full, true, S, 2, full, true},
      {"3: already the summary", 3, S, -1, none, true, S, -1, none, true},
      {"4: no extended", 4, "keep", -1, none, true, "keep", kNew, kModLines},
      {"4: existing", 4, "keep", 2, full, false, "keep", 2, kModLines},
      {"0", 0, "", -1, none, false, "", -1, none, true},
      {"5", 5, "", -1, none, false, "", -1, none, true},
      {"255", 255, "other", 2, full, false, "other", 2, full, true},
  };
  // The listing's layout moves ExtendedPointer only; every case holds in both.
  for (auto listing : kListingLayouts) {
    UseLayouts({listing, renegade::ExtendedLayout::kFourLines});
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(ListingSize()) + "-byte records");
      Check(c);
    }
  }
}

// Nine lines: mode 1 searches all nine, mode 2 fills lines 1 to 8 and then writes over line 9,
// mode 4 empties lines 5 to 9; a new record is one of 459 bytes.
TEST_F(UpdateTest, NineLineRecordsByTheSameRules) {
  const std::string& S = kSummary;
  const Lines none(9, "");
  const Lines full = {"a", "b", "c", "d", "e", "f", "g", "h", "i"};
  const Lines eight = {"a", "b", "c", "d", "e", "f", "g", "h", ""};
  const Lines mod = {kModLines[0], kModLines[1], kModLines[2], kModLines[3], "", "", "", "", ""};
  const std::int32_t kNew = kExtendedCount + 1;
  const UpdateCase cases[] = {
      {"1: no extended", 1, "other", -1, none, true, "other", kNew, {S, "", "", "", "", "", "", "", ""}},
      {"1: first empty is line 6", 1, "other", 2, {"a", "b", "c", "d", "e", "", S, "", ""}, false, "other", 2,
       {"a", "b", "c", "d", "e", S, S, "", ""}},
      {"1: line 9 empty", 1, "other", 2, eight, false, "other", 2, {"a", "b", "c", "d", "e", "f", "g", "h", S}},
      {"1: summary in line 9", 1, "other", 2, {"a", "b", "c", "d", "e", "f", "g", "h", S}, false, "other", 2,
       {"a", "b", "c", "d", "e", "f", "g", "h", S}},
      {"1: nine other lines", 1, "other", 2, full, false, "other", 2, full},
      {"2: no extended", 2, "other", -1, none, true, "other", kNew, {S, "", "", "", "", "", "", "", ""}},
      {"2: line 8 empty", 2, "other", 2, {"a", "b", "c", "d", "e", "f", "g", "", "i"}, false, "other", 2,
       {"a", "b", "c", "d", "e", "f", "g", S, "i"}},
      {"2: line 5 before line 9", 2, "other", 2, {"a", "b", "c", "d", "", "f", "g", "h", ""}, false, "other", 2,
       {"a", "b", "c", "d", S, "f", "g", "h", ""}},
      {"2: lines 1 to 8 full", 2, "other", 2, eight, false, "other", 2, {"a", "b", "c", "d", "e", "f", "g", "h", S}},
      {"2: nine full lines", 2, "other", 2, full, false, "other", 2, {"a", "b", "c", "d", "e", "f", "g", "h", S}},
      {"3: other description", 3, "other", 2, full, true, S, 2, full, true},
      {"4: no extended", 4, "keep", -1, none, true, "keep", kNew, mod},
      {"4: existing", 4, "keep", 2, full, false, "keep", 2, mod},
  };
  for (auto listing : kListingLayouts) {
    UseLayouts({listing, renegade::ExtendedLayout::kNineLines});
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(ListingSize()) + "-byte records");
      Check(c);
    }
  }
}

// Runs one after another over the same entry, each reading the record afresh as the walk does.
TEST_F(UpdateTest, RepeatedRunsAddBesideWhatIsThere) {
  struct Run {
    std::string description;
    std::int32_t pointer;
    Lines lines;  // of the entry's extended record, when it has one
  };
  struct Sequence {
    const char* name;
    int mode;
    std::string description;
    std::vector<Run> after_each;
  };
  const std::int32_t kNew = kExtendedCount + 1;
  const Sequence sequences[] = {
      {"mode 1 three times", 1, "",
       {{kSummary, -1, {}}, {kSummary, kNew, {kSummary, "", "", ""}}, {kSummary, kNew, {kSummary, "", "", ""}}}},
      {"mode 2 twice", 2, "other",
       {{"other", kNew, {kSummary, "", "", ""}}, {"other", kNew, {kSummary, kSummary, "", ""}}}},
  };
  for (const auto& s : sequences) {
    SCOPED_TRACE(s.name);
    settings_.process_mode = tunelore::ProcessMode(static_cast<std::uint8_t>(s.mode));
    PutListing(s.description, -1);
    PutExtended(-1, {});
    for (std::size_t i = 0; i < s.after_each.size(); ++i) {
      SCOPED_TRACE(i + 1);
      const Run& want = s.after_each[i];
      Process("SONG.MOD");
      renegade::DirRecord entry;
      const Bytes listing = GetFile("MODS.DIR");
      std::copy_n(listing.begin() + 146 * kEntry, 146, entry.bytes().begin());
      EXPECT_EQ(entry.Description().str(), want.description);
      EXPECT_EQ(entry.ExtendedPointer(), want.pointer);
      if (want.pointer < 0) continue;
      const Bytes extended = GetFile("EXTENDED.DAT");
      ASSERT_EQ(extended.size(), (kNew + 1) * 204u);
      renegade::ExtendedRecord record;
      std::copy_n(extended.begin() + 204 * want.pointer, 204, record.bytes().begin());
      for (int n = 1; n <= 4; ++n) EXPECT_EQ(record.Line(n).str(), want.lines[n - 1]) << n;
    }
  }
}

TEST_F(UpdateTest, OtherModuleFormatIsNotDescribedInAnyMode) {
  PutFile("TUNE.MOD", XmModule());
  for (int mode = 0; mode <= 5; ++mode) {
    SCOPED_TRACE(mode);
    settings_.process_mode = tunelore::ProcessMode(static_cast<std::uint8_t>(mode));
    PutListing("", -1);
    PutExtended(-1, {});
    console_.ClearWindow();
    clock_.waits.clear();
    Process("TUNE.MOD");
    EXPECT_EQ(GetFile("MODS.DIR"), listing_);
    EXPECT_EQ(GetFile("EXTENDED.DAT"), extended_);
    EXPECT_THAT(Screen(), testing::HasSubstr(data_path_ + "TUNE.MOD is not a MOD module."));
    EXPECT_EQ(clock_.waits, std::vector<int>{1000});
  }
}

// Listing and extended indices are 32 bits wide: 32768 and up name the record they say.
TEST_F(UpdateTest, IndicesBeyondSixteenBitsReachTheirRecord) {
  const std::int32_t far_entry = 40000;
  const std::int32_t far_pointer = 32768;
  settings_.process_mode = tunelore::ProcessMode(4);
  PutListing("keep", far_pointer, far_entry);
  Bytes sparse((far_pointer + 2) * 204, 0);
  for (int n = 1; n <= 4; ++n) PutText(std::span(sparse).subspan(204 * far_pointer), 51 * (n - 1), "old");
  PutFile("EXTENDED.DAT", sparse);
  Process("SONG.MOD", far_entry);
  const Bytes extended = GetFile("EXTENDED.DAT");
  renegade::ExtendedRecord record;
  std::copy_n(extended.begin() + 204 * far_pointer, 204, record.bytes().begin());
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(record.Line(n).str(), kModLines[n - 1]);

  settings_.process_mode = tunelore::ProcessMode(3);
  Process("SONG.MOD", far_entry);
  renegade::DirRecord entry;
  std::copy_n(GetFile("MODS.DIR").begin() + 146 * far_entry, 146, entry.bytes().begin());
  EXPECT_EQ(entry.Description().str(), kSummary);
}

// A pointer past the end or negative (other than -1) is a read failure; nothing is written.
TEST_F(UpdateTest, PointerToNoRecordFailsWithoutWriting) {
  for (std::int32_t pointer : {3, 70000, -2}) {
    SCOPED_TRACE(pointer);
    settings_.process_mode = tunelore::ProcessMode(1);
    PutListing("other", pointer);
    PutExtended(-1, {});
    try {
      Process("SONG.MOD");
      FAIL() << "no failure";
    } catch (const dos::IoFailure& failure) {
      EXPECT_EQ(failure.error, dos::DosError::kReadPastEnd);
      EXPECT_EQ(failure.operation, "reading");
      EXPECT_EQ(failure.file, data_path_ + "EXTENDED.DAT");
    }
    EXPECT_EQ(GetFile("MODS.DIR"), listing_);
    EXPECT_EQ(GetFile("EXTENDED.DAT"), extended_);
  }
}

TEST_F(UpdateTest, MissingExtendedFileStopsBeforeAnyWrite) {
  settings_.process_mode = tunelore::ProcessMode(2);
  PutListing("other", -1);
  try {
    Process("SONG.MOD");
    FAIL() << "no stop";
  } catch (const tunelore::Stop& stop) {
    EXPECT_EQ(stop.exit_code, tunelore::kOrderlyStopCode);
  }
  EXPECT_EQ(GetFile("MODS.DIR"), listing_);
  EXPECT_THAT(Screen(), testing::HasSubstr(data_path_ + "EXTENDED.DAT not found!"));
}

// A full disk: the new EXTENDED.DAT record's write comes out short. The run stops with error
// 101, and the listing still holds the old pointer, not one to a record that is not there.
TEST_F(UpdateTest, ShortWriteOfNewRecordLeavesTheOldPointer) {
  settings_.process_mode = tunelore::ProcessMode(1);
  PutListing("other", -1);
  PutExtended(-1, {});
  const std::size_t limit = (kExtendedCount + 1) * 204 + 100;  // inside the new record
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit fsize{limit, limit};
    setrlimit(RLIMIT_FSIZE, &fsize);
    try {
      Process("SONG.MOD");
    } catch (const dos::IoFailure& failure) {
      _exit(failure.file == data_path_ + "EXTENDED.DAT" ? dos::Number(failure.error) : 200);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 101);
  EXPECT_EQ(GetFile("MODS.DIR"), listing_);
  EXPECT_LE(GetFile("EXTENDED.DAT").size(), limit);
}

}  // namespace
