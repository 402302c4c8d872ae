// TUNELORE.CFG byte for byte: created with the defaults, texts normalised when saved, the bytes
// behind the record kept, and the files setup must refuse.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "setup_fixture.h"

namespace setup_test {
namespace {

// The file is written before the form is answered, so Esc gives up the edits but not the new file.
TEST_F(SetupTest, AMissingFileIsCreatedWithTheDefaultsAndCancelKeepsIt) {
  ASSERT_EQ(Run({kCloseAbout, Key(key::kEsc)}), 0);
  std::vector<std::uint8_t> expected(1024, 0);
  const std::string texts[] = {"\x07\\PKZIP\\", "\x05\\ARJ\\", "\x05\\LZH\\", "\x0a\\BBS\\DATA\\"};
  for (int i = 0; i < 4; ++i) std::copy(texts[i].begin(), texts[i].end(), expected.begin() + i * 256);
  EXPECT_EQ(ReadConfig(), expected);
}

TEST_F(SetupTest, SavedTextsAreWholeAndEndInABackslashUnlessEmptyOrFull) {
  const std::string k40 = "\\" + std::string(38, 'X') + "\\";
  // 255 is the most a length byte can say, so this text has no room for an added backslash.
  const std::string k255(255, 'A');
  struct Case {
    const char* name;
    std::array<std::string, 4> stored;
    std::array<std::string, 4> saved;
  };
  const std::vector<Case> cases = {
      {"texts without the backslash", {"\\PKZIP", "ARJ", "c:\\lzh", "\\BBS\\DATA"},
       {"\\PKZIP\\", "ARJ\\", "C:\\LZH\\", "\\BBS\\DATA\\"}},
      {"empty texts stay empty", {"", "", "", ""}, {"", "", "", ""}},
      {"a 255-character text gets no backslash", {k255, "", "", ""}, {k255, "", "", ""}},
      {"a 40-character text is saved whole", {"", k40, "", ""}, {"", k40, "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The filler makes the unused bytes of the slots visible: after the save they must still be
    // 0x5A, except where an added backslash took one.
    WriteConfig(ConfigBytes(c.stored, 0x5A));
    // A fresh session per case starts with a blank screen and no keys or snapshots left from the
    // case before.
    Session run;
    ASSERT_EQ(Run(run, {kCloseAbout, Key(key::kF10), kCloseCheck}), 0);
    EXPECT_EQ(ReadConfig(), ConfigBytes(c.saved, 0x5A));
  }
}

TEST_F(SetupTest, ALongerTextShowsItsFirst30Characters) {
  const std::string k40 = "\\ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789AB\\";
  WriteConfig(ConfigBytes({"", "", "", k40}));
  ASSERT_EQ(Run({kCloseAbout, Key(key::kEsc)}), 0);
  // Snapshot 0 shows the about box, and snapshot 1 the form behind it. The 31st cell must be
  // blank, which shows that the text stops at 30 characters and does not run on.
  EXPECT_EQ(RowText(keys.snapshots[1].cells, 33, 13, 31), k40.substr(0, 30) + " ");
}

TEST_F(SetupTest, TheBytesBehindTheRecordAreKept) {
  std::vector<std::uint8_t> file = ConfigBytes({"a", "b", "c", "d"});
  // The values wrap at 256 and repeat only after 256 bytes, so a shifted or shortened tail would
  // not match.
  for (int i = 0; i < 500; ++i) file.push_back(static_cast<std::uint8_t>(i * 7));
  WriteConfig(file);
  ASSERT_EQ(Run({kCloseAbout, Key(key::kF10), kCloseCheck}), 0);
  std::vector<std::uint8_t> expected = ConfigBytes({"A\\", "B\\", "C\\", "D\\"});
  expected.insert(expected.end(), file.begin() + 1024, file.end());
  EXPECT_EQ(ReadConfig(), expected);
}

// A file cut short: the form shows the texts it still holds whole and the defaults for the
// others, after a window that says so; OK writes the whole record, Esc leaves the file.
TEST_F(SetupTest, AFileCutShortIsOfferedWhole) {
  const std::vector<std::uint8_t> whole = ConfigBytes({"\\ZIP\\", "\\A\\", "\\L\\", "\\D\\"});
  struct Case {
    const char* name;
    std::size_t size;
    std::array<std::string, 4> kept;
  };
  const std::vector<Case> cases = {
      {"an empty file", 0, {"\\PKZIP\\", "\\ARJ\\", "\\LZH\\", "\\BBS\\DATA\\"}},
      {"cut inside the first text", 3, {"\\PKZIP\\", "\\ARJ\\", "\\LZH\\", "\\BBS\\DATA\\"}},
      {"cut behind the first text", 6, {"\\ZIP\\", "\\ARJ\\", "\\LZH\\", "\\BBS\\DATA\\"}},
      {"cut behind the third text's characters", 516, {"\\ZIP\\", "\\A\\", "\\L\\", "\\BBS\\DATA\\"}},
      {"one byte short", 1023, {"\\ZIP\\", "\\A\\", "\\L\\", "\\D\\"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.size));
    WriteConfig(cut);
    {
      // This first run cancels and must leave the cut file alone, so the second run below starts
      // from the same bytes.
      Session run;
      ASSERT_EQ(Run(run, {kCloseAbout, Key(key::kEnter), Key(key::kEsc)}), 0);
      EXPECT_EQ(ReadConfig(), cut);
      bool said = false;
      // The message is looked for in all 25 rows, so the test does not depend on where the window
      // stands. Snapshot 1 is that window, and snapshot 2 the form after Enter has closed it.
      for (int y = 1; y <= 25 && !said; ++y)
        said = RowText(run.keys.snapshots[1].cells, 1, y, 80).find("TUNELORE.CFG holds " + std::to_string(c.size) +
                                                                    " of its 1,024 bytes.") != std::string::npos;
      EXPECT_TRUE(said);
      EXPECT_EQ(RowText(run.keys.snapshots[2].cells, 33, 9, c.kept[0].size()), c.kept[0]);
    }
    Session run;
    ASSERT_EQ(Run(run, {kCloseAbout, Key(key::kEnter), Key(key::kF10), kCloseCheck}), 0);
    EXPECT_EQ(ReadConfig(), WithTexts(ConfigBytes(kDefaultTexts), c.kept));
  }
}

TEST_F(SetupTest, AFileThatCannotBeReadOrCreatedStopsWithTheErrorBeforeAnythingIsDrawn) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool read_only;
    dos::DosError error;
  };
  const std::vector<Case> cases = {
      {"a read-only file", ConfigBytes(kDefaultTexts), true, dos::DosError::kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteConfig(c.bytes);
    if (c.read_only) ::chmod(ConfigPath().c_str(), 0444);
    Session run;
    try {
      // Called directly and without scripted keys, because the failure must come before the first
      // key is asked for.
      setup::RunSetup(run.toolkit, *dos_);
      ADD_FAILURE() << "no input/output failure";
    } catch (const dos::IoFailure& failure) {
      EXPECT_EQ(failure.error, c.error);
      EXPECT_EQ(failure.file, "TUNELORE.CFG");
    }
    EXPECT_EQ(ReadConfig(), c.bytes);
    // A snapshot is taken whenever a key is awaited, so an empty list means the program never got
    // as far as waiting for one.
    EXPECT_TRUE(run.keys.snapshots.empty());
    for (const crt::Cell& cell : run.console.cells()) ASSERT_EQ(cell, (crt::Cell{' ', 0x07}));
    ::chmod(ConfigPath().c_str(), 0644);
  }
}

}  // namespace
}  // namespace setup_test
