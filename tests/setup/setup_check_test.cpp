// What setup says, after a save, that tunelore will not find: a table of configurations over
// one BBS tree on drive C:, started in C:\TL.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "setup/path_check.h"
#include "setup_fixture.h"
#include "support/temp_folder.h"

namespace setup_test {
namespace {

// Each test gets its own tree. REL exists only under TL\temp and REL2 only directly under TL,
// which tells a lookup from temp apart from one in the start directory.
class PathCheckTest : public ::testing::Test {
 protected:
  PathCheckTest() {
    for (const char* file : {"tools/pkunzip.exe", "tools/ARJ.EXE", "tl/temp/rel/LHARC.EXE", "tl/rel2/LHARC.EXE",
                             "bbs/data/FBASES.DAT"})
      root_.Write(file, "x");
    root_.Write("ro/FBASES.DAT", "x", 0444);
    // A directory with the program's name: a check for mere existence would take it for LHARC.EXE.
    root_.MakeDir("dirs/LHARC.EXE");
    dos::DriveMap drives;
    drives.Map('C', root_.path().string());
    auto started = dos::Dos::Start(drives, (root_ / "tl").string());
    EXPECT_TRUE(started.ok());
    dos_ = std::move(*started);
  }

  // Declared before dos_, so it is destroyed after it: the folder outlives the DOS layer that has
  // it mapped as drive C.
  support::TempFolder root_;
  std::unique_ptr<dos::Dos> dos_;
};

// One line for each missing file, with the reason in brackets if there is one; nothing missing
// gives an empty string.
std::string Listed(const std::vector<setup::MissingFile>& missing) {
  std::string listed;
  for (const auto& file : missing) listed += file.path + (file.why.empty() ? "" : " (" + file.why + ")") + "\n";
  return listed;
}

TEST_F(PathCheckTest, ListsWhatTuneloreWillNotFindWhereItLooks) {
  struct Case {
    const char* name;
    std::array<const char*, 4> texts;  // PKUNZIP, ARJ, LHARC, data
    const char* listed;
  };
  const std::vector<Case> cases = {
      {"everything in place, names in any case, a relative path taken from temp",
       {"\\TOOLS\\", "C:\\TOOLS\\", "REL\\", "\\BBS\\DATA\\"}, ""},
      {"empty archiver paths are skipped; an empty data path is looked up in temp",
       {"", "", "", ""}, "C:\\TL\\temp\\FBASES.DAT\n"},
      {"a missing folder, a missing file, a folder named like the program, a read-only FBASES.DAT",
       {"\\TOOLZ\\", "\\BBS\\DATA\\", "\\DIRS\\", "\\RO\\"},
       "\\TOOLZ\\PKUNZIP.EXE\n\\BBS\\DATA\\ARJ.EXE\n\\DIRS\\LHARC.EXE\n\\RO\\FBASES.DAT (not writable)\n"},
      {"a drive that is not mapped; relative to the start directory is not where tunelore looks",
       {"D:\\TOOLS\\", "", "REL2\\", "D:\\BBS\\DATA\\"},
       "D:\\TOOLS\\PKUNZIP.EXE (invalid drive)\nC:\\TL\\temp\\REL2\\LHARC.EXE\nD:\\BBS\\DATA\\FBASES.DAT (invalid drive)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    common::ConfigRecord record;
    // Case::texts must stay in the order of kConfigTexts, as the two are paired by index.
    for (std::size_t i = 0; i < 4; ++i) record.Set(common::kConfigTexts[i], common::Text(c.texts[i]));
    EXPECT_EQ(Listed(setup::MissingFiles(*dos_, record)), c.listed);
  }
}

// A path longer than the screen is wide keeps its end, which names the file, and the window
// stays on the screen.
TEST_F(SetupTest, ALongMissingPathIsCutAtItsStart) {
  // 1 + 198 + 1 = 200 characters, and PKUNZIP.EXE makes the whole path 211.
  const std::string k200 = "\\" + std::string(198, 'A') + "\\";
  WriteConfig(ConfigBytes({k200, "", "", ""}));
  ASSERT_EQ(Run({kCloseAbout, Key(key::kF10), kCloseCheck}), 0);
  // A snapshot is the screen as a key is asked for, so number 2, taken for kCloseCheck, shows the
  // window that F10 opened.
  const crt::ScreenCells& shown = keys.snapshots[2].cells;
  int row = 0;
  // Rows count from 1, which leaves 0 to mean that no row holds the name.
  for (int y = 1; y <= crt::kRows && row == 0; ++y)
    if (RowText(shown, 1, y, crt::kColumns).find("PKUNZIP.EXE") != std::string::npos) row = y;
  ASSERT_NE(row, 0);
  const std::string line = RowText(shown, 1, row, crt::kColumns);
  EXPECT_NE(line.find(" ...AAAA"), std::string::npos) << line;
  EXPECT_NE(line.find("AAAA\\PKUNZIP.EXE "), std::string::npos) << line;
  // 0xB3 is the vertical line of code page 437. Two of them in the row mean that neither side was
  // pushed off the screen.
  EXPECT_EQ(std::count(line.begin(), line.end(), '\xB3'), 2) << "the window's two sides: " << line;
}

}  // namespace
}  // namespace setup_test
