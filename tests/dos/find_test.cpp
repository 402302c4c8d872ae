// Directory search: DOS names, attributes, and the order in which the entries were made.

#include <gtest/gtest.h>

#include "dos/dos.h"
#include "dos_fixture.h"

namespace dos_test {
namespace {

using dos::DosError;
namespace attr = dos::attr;

// The tests fill folders one entry at a time, search them by DOS pattern and attribute mask, and
// compare the DOS names with the order of making. This helper reduces a search result to its
// names, so a whole listing can be compared at once. A failed search gives an empty list here,
// just like one without matches, so where that difference matters the tests look at ok() or
// error() as well.
std::vector<std::string> Names(const dos::Result<std::vector<dos::DirEntry>>& found) {
  std::vector<std::string> names;
  if (found) {
    for (const dos::DirEntry& entry : *found) names.push_back(entry.name);
  }
  return names;
}

class FindTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    // Neither sorted nor reverse order gives the sequence expected below, so keep this order when
    // adding entries.
    MakeInTurn("temp/zeta.mod", "zz");
    MakeInTurn("temp/Alpha.MOD", "a");
    MakeInTurn("temp/readme", "r");
    MakeInTurn("temp/locked.mod", "l", 0444);
    // Only the leading dot makes this one hidden; its mode is left at the default.
    MakeInTurn("temp/.hidden.mod", "h");
    // No content means a directory. Its name fits *.MOD, so only the attributes can keep it out of
    // a search for modules.
    MakeInTurn("temp/sub.mod", std::nullopt);
    MakeInTurn("temp/.git", std::nullopt);
  }
};

TEST_F(FindTest, ArchiveAttributeGivesOrdinaryAndReadOnlyFilesInTheOrderMade) {
  dos::Result<std::vector<dos::DirEntry>> found = dos->Find("\\TEMP\\*.*", attr::kArchive);
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(Names(found), (std::vector<std::string>{"ZETA.MOD", "ALPHA.MOD", "README", "LOCKED.MOD"}));
  EXPECT_EQ((*found)[0].size, 2u);
  EXPECT_EQ((*found)[1].attributes, attr::kArchive);
  EXPECT_EQ((*found)[3].attributes, attr::kArchive | attr::kReadOnly);
}

TEST_F(FindTest, HiddenAndDirectoriesOnlyWhenAsked) {
  EXPECT_EQ(Names(dos->Find("\\TEMP\\*.*", attr::kArchive | attr::kDirectory)),
            (std::vector<std::string>{"ZETA.MOD", "ALPHA.MOD", "README", "LOCKED.MOD", "SUB.MOD"}));
  // Ordinary files come even though kArchive is not in the mask, while SUB.MOD fits the pattern
  // and stays out because kDirectory is missing.
  EXPECT_EQ(Names(dos->Find("\\TEMP\\*.MOD", attr::kHidden)),
            (std::vector<std::string>{"ZETA.MOD", "ALPHA.MOD", "LOCKED.MOD", "HIDDEN~1.MOD"}));
  dos::Result<std::vector<dos::DirEntry>> all =
      dos->Find("\\TEMP\\*.*", attr::kHidden | attr::kDirectory);
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(all->size(), 7u);  // and never "." or ".."
  for (const dos::DirEntry& entry : *all) {
    if (entry.name == "SUB.MOD") {
      EXPECT_EQ(entry.attributes, attr::kDirectory);
    } else if (entry.name == "GIT~1") {
      EXPECT_EQ(entry.attributes, attr::kDirectory | attr::kHidden);
    }
  }
}

TEST_F(FindTest, PatternsAndMissingDirectories) {
  EXPECT_EQ(Names(dos->Find("temp/z*.m?d", attr::kArchive)), (std::vector<std::string>{"ZETA.MOD"}));
  // A star without a dot takes only names without an extension, unlike *.*, which takes both
  // kinds.
  EXPECT_EQ(Names(dos->Find("\\TEMP\\*", attr::kArchive)), (std::vector<std::string>{"README"}));
  dos::Result<std::vector<dos::DirEntry>> none = dos->Find("\\TEMP\\*.ZIP", attr::kArchive);
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->empty());
  // No match is a success with an empty list; a missing folder is an error.
  EXPECT_EQ(dos->Find("\\NOWHERE\\*.*", attr::kArchive).error(), DosError::kPathNotFound);
  ASSERT_EQ(dos->ChangeDir("TEMP"), DosError::kNone);
  EXPECT_EQ(Names(dos->Find("*.MOD", attr::kArchive)).size(), 3u);
}

TEST_F(FindTest, SeesFilesAChildJustMade) {
  ASSERT_EQ(dos->ChangeDir("TEMP"), DosError::kNone);
  dos::Result<std::vector<dos::DirEntry>> found = dos->Find("*.*", attr::kArchive);
  ASSERT_TRUE(found.ok());
  for (const dos::DirEntry& entry : *found) {
    // LOCKED.MOD was made with mode 0444, so the read-only attribute is cleared before the delete.
    ASSERT_EQ(dos->ClearReadOnly(entry.name), DosError::kNone) << entry.name;
    ASSERT_EQ(dos->Delete(entry.name), DosError::kNone) << entry.name;
  }
  EXPECT_TRUE(Names(dos->Find("*.*", attr::kArchive)).empty());
  // Written straight to the host folder, so the search after it has to notice a change the layer
  // did not make.
  root.Write("temp/fresh.mod", "f");
  EXPECT_EQ(Names(dos->Find("*.*", attr::kArchive)), (std::vector<std::string>{"FRESH.MOD"}));
  // The kArchive search never listed the hidden file, so the loop did not delete it.
  EXPECT_TRUE(root.Exists("temp/.hidden.mod"));
}

// temp as the walk uses it: emptied, then filled by an archiver. The names freed first are
// taken again, and the search still gives what was made first.
TEST_F(FindTest, AFolderEmptiedAndFilledAgainListsWhatWasMadeFirst) {
  for (const char* name : {"aa.mod", "mm.mod", "zz.mod"}) root.Write(std::string("again/") + name, "old");
  for (const char* name : {"aa.mod", "mm.mod", "zz.mod"}) std::filesystem::remove(root / (std::string("again/") + name));
  // Made in reverse alphabetical order, so a listing by name would give AA.MOD first and fail.
  MakeInTurn("again/zz.mod", "first");
  MakeInTurn("again/mm.mod", "second");
  MakeInTurn("again/aa.mod", "third");
  EXPECT_EQ(Names(dos->Find("\\AGAIN\\*.MOD", attr::kArchive)),
            (std::vector<std::string>{"ZZ.MOD", "MM.MOD", "AA.MOD"}));
  // A rename keeps the entry's place.
  std::filesystem::rename(root / "again/zz.mod", root / "again/yy.mod");
  EXPECT_EQ(Names(dos->Find("\\AGAIN\\*.MOD", attr::kArchive)),
            (std::vector<std::string>{"YY.MOD", "MM.MOD", "AA.MOD"}));
}

}  // namespace
}  // namespace dos_test
