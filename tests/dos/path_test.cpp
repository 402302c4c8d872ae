// DOS paths on the host: drives, current directories, case-insensitive names and aliases.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>


#include "dos/dir_cache.h"
#include "dos/dos.h"
#include "host/clock.h"
#include "dos_fixture.h"

namespace dos_test {
namespace {

using dos::DosError;

TEST_F(DosTest, NamesMatchWithoutRegardToCaseOneComponentAtATime) {
  root.Write("home/sysop/bbs/data/fbases.dat", "areas");
  EXPECT_EQ(ReadAll("\\HOME\\SYSOP\\BBS\\DATA\\FBASES.DAT"), "areas");
  EXPECT_EQ(ReadAll("C:/Home//sysop\\\\BBS/data/FBases.dat"), "areas");
  EXPECT_EQ(*dos->HostPath("C:\\HOME\\SYSOP\\BBS\\DATA\\FBASES.DAT"),
            root / "home/sysop/bbs/data/fbases.dat");
  // Components that do not exist yet are kept as written.
  EXPECT_EQ(*dos->HostPath("\\HOME\\SYSOP\\NEW\\FILE.DAT"), root / "home/sysop/NEW/FILE.DAT");
}

// Among names that differ only in case: the exact name, else the name in lower case, else in
// capitals, else the first variant in byte order. A big folder, where the likely names are
// tried before the folder is read, gives the same answers as a small one, whose listing is read.
TEST_F(DosTest, ExactNameWinsThenLowerCaseThenCapitalsThenFirstVariant) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> files;  // name, content
    std::string asked;
    std::string content;
  };
  const Case cases[] = {
      {{{"song.mod", "lower"}, {"SONG.MOD", "upper"}, {"Song.Mod", "mixed"}}, "Song.Mod", "mixed"},
      {{{"song.mod", "lower"}, {"SONG.MOD", "upper"}, {"Song.Mod", "mixed"}}, "sOnG.mOd", "lower"},
      {{{"SONG.MOD", "upper"}, {"Song.Mod", "mixed"}}, "sOnG.mOd", "upper"},
      {{{"sONG.MOD", "odd"}, {"Song.Mod", "mixed"}}, "song.MOD", "mixed"},  // 'S' sorts first
      {{{"ReadMe.txt", "mixed"}}, "README.TXT", "mixed"},
  };
  // About 7,000 other names make a folder big enough on ext4 and on tmpfs alike.
  constexpr int kBigFolder = 7000;
  for (int others : {0, kBigFolder}) {
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      std::string folder = "F";
      folder += std::to_string(others) + "_" + std::to_string(i);
      SCOPED_TRACE(folder + " " + cases[i].asked);
      for (const auto& [name, content] : cases[i].files) root.Write(folder + "/" + name, content);
      for (int n = 0; n < others; ++n) root.Write(folder + "/other" + std::to_string(n), "");
      // Twice: the second time the folder is known and the name goes the short way.
      EXPECT_EQ(ReadAll(folder + "\\" + cases[i].asked), cases[i].content);
      EXPECT_EQ(ReadAll(folder + "\\" + cases[i].asked), cases[i].content);
      if (others == kBigFolder) std::filesystem::remove_all(root / folder);
    }
  }
}

// A lookup finds a likely name that exists without reading the folder, small or big; a name
// only a listing can find is found there too.
TEST(DirCacheTest, FolderIsReadOnlyWhenNoLikelyNameExists) {
  for (int others : {0, 7000}) {
    SCOPED_TRACE(others);
    support::TempFolder root;
    for (int n = 0; n < others; ++n) root.Write("other" + std::to_string(n), "");
    root.Write("song.mod", "");
    root.Write("Tune.Mod", "");
    struct stat status;
    ASSERT_EQ(::stat(root.path().c_str(), &status), 0);
    EXPECT_EQ(dos::WorthTryingCandidates(status), others > 0);
    const host::HostClock clock;
    dos::DirCache cache(clock);
    EXPECT_EQ(cache.Lookup(root.path().string(), -1, status, "SONG.MOD"), "song.mod");
    EXPECT_FALSE(cache.Holds(root.path().string(), status));
    EXPECT_EQ(cache.Lookup(root.path().string(), -1, status, "TUNE.MOD"), "Tune.Mod");
  }
}

TEST_F(DosTest, DotsAndRelativePaths) {
  root.Write("a/b/file.txt", "b");
  root.Write("a/file.txt", "a");
  ASSERT_EQ(dos->ChangeDir("A\\B"), DosError::kNone);
  EXPECT_EQ(dos->CurrentDir(), "C:\\A\\B");
  EXPECT_EQ(ReadAll("FILE.TXT"), "b");
  EXPECT_EQ(ReadAll("..\\FILE.TXT"), "a");
  EXPECT_EQ(ReadAll(".\\..\\B\\.\\FILE.TXT"), "b");
  EXPECT_EQ(ReadAll("C:FILE.TXT"), "b");
  EXPECT_EQ(ReadAll("\\..\\..\\A\\FILE.TXT"), "a");  // ".." stops at the drive root
  EXPECT_EQ(ReadAll("\\FILE.TXT"), "<error 2>");
  EXPECT_EQ(ReadAll("\\NOWHERE\\FILE.TXT"), "<error 3>");
  EXPECT_EQ(ReadAll("\\A\\FILE.TXT\\X"), "<error 3>");

  ASSERT_EQ(dos->ChangeDir(".."), DosError::kNone);
  EXPECT_EQ(dos->CurrentDir(), "C:\\A");
  ASSERT_EQ(dos->ChangeDir("\\"), DosError::kNone);
  EXPECT_EQ(dos->CurrentDir(), "C:\\");
  EXPECT_EQ(dos->ChangeDir("\\A\\FILE.TXT"), DosError::kPathNotFound);
  EXPECT_EQ(dos->ChangeDir("\\MISSING"), DosError::kPathNotFound);
  EXPECT_EQ(dos->CurrentDir(), "C:\\");
}

TEST_F(DosTest, ChangeDirMovesTheHostProcessToo) {
  root.MakeDir("tune/temp");
  ASSERT_EQ(dos->ChangeDir("C:\\TUNE\\TEMP"), DosError::kNone);
  char here[4096];
  ASSERT_NE(::getcwd(here, sizeof here), nullptr);
  EXPECT_EQ(std::string(here), root / "tune/temp");
}

TEST_F(DosTest, MakeDir) {
  EXPECT_EQ(dos->MakeDir("TUNE"), DosError::kNone);
  EXPECT_TRUE(root.Exists("TUNE"));
  EXPECT_EQ(dos->MakeDir("tune"), DosError::kAccessDenied);  // already there, in another case
  EXPECT_EQ(dos->MakeDir("tune\\backup"), DosError::kNone);
  EXPECT_TRUE(root.Exists("TUNE/backup"));
  EXPECT_EQ(dos->MakeDir("\\NO\\SUCH"), DosError::kPathNotFound);
  EXPECT_EQ(dos->MakeDir("E:\\X"), DosError::kInvalidDrive);
}

TEST_F(DosTest, CurrentDirGivesDosNamesThatResolveBack) {
  root.Write("home/sysop/My Tune Lore/tunelore.cfg", "cfg");
  Restart("home/sysop/My Tune Lore");
  std::string start = dos->CurrentDir();
  EXPECT_EQ(start, "C:\\HOME\\SYSOP\\MYTUNE~1");
  EXPECT_EQ(start.find(' '), std::string::npos);
  EXPECT_EQ(ReadAll(start + "\\TUNELORE.CFG"), "cfg");
  ASSERT_EQ(dos->MakeDir(start + "\\temp"), DosError::kNone);
  ASSERT_EQ(dos->ChangeDir(start + "\\temp"), DosError::kNone);
  EXPECT_EQ(dos->CurrentDir(), start + "\\TEMP");
  EXPECT_TRUE(root.Exists("home/sysop/My Tune Lore/temp"));
}

TEST_F(DosTest, AliasesReachTheHostFile) {
  MakeInTurn("files/My Long Song Name.mod", "long");
  MakeInTurn("files/My Long Song Name (remix).mod", "remix");
  dos::Result<std::vector<dos::DirEntry>> found = dos->Find("\\FILES\\*.*", dos::attr::kArchive);
  ASSERT_TRUE(found.ok());
  ASSERT_EQ(found->size(), 2u);
  // Aliases go by name ("... (remix).mod" sorts first), the search by the order of making.
  EXPECT_EQ((*found)[0].name, "MYLONG~2.MOD");
  EXPECT_EQ((*found)[1].name, "MYLONG~1.MOD");
  EXPECT_EQ(ReadAll("\\FILES\\MYLONG~1.MOD"), "remix");
  EXPECT_EQ(ReadAll("\\files\\mylong~2.mod"), "long");
  EXPECT_EQ(dos->Find("\\FILES\\MYLONG~2.*", dos::attr::kArchive)->size(), 1u);
  EXPECT_EQ(dos->Delete("\\FILES\\MYLONG~2.MOD"), DosError::kNone);
  EXPECT_FALSE(root.Exists("files/My Long Song Name.mod"));
  EXPECT_TRUE(root.Exists("files/My Long Song Name (remix).mod"));
}

TEST_F(DosTest, CacheNoticesChangesMadeBehindItsBack) {
  root.Write("data/one.dat", "1");
  EXPECT_EQ(ReadAll("DATA\\ONE.DAT"), "1");  // the listing of data/ is now cached
  EXPECT_EQ(ReadAll("DATA\\TWO.DAT"), "<error 2>");
  root.Write("data/two.dat", "2");
  EXPECT_EQ(ReadAll("DATA\\TWO.DAT"), "2");
  std::filesystem::remove(root / "data/one.dat");
  root.Write("data/One.dat", "one");
  EXPECT_EQ(ReadAll("DATA\\ONE.DAT"), "one");
}

// A folder that a path led to is held open; moved away and made again, it is the new one that
// the path reaches.
TEST_F(DosTest, FolderMovedAwayBehindItsBackIsLeftBehind) {
  root.Write("data/one.dat", "old");
  EXPECT_EQ(ReadAll("DATA\\ONE.DAT"), "old");
  std::filesystem::rename(root / "data", root / "moved");
  root.Write("data/one.dat", "new");
  EXPECT_EQ(ReadAll("DATA\\ONE.DAT"), "new");
}

// A listing read well after the directory's last change is trusted without asking the host;
// a change made later must still be seen.
TEST_F(DosTest, SettledListingNoticesChangesToo) {
  SkewedClock clock;
  dos->UseClock(clock);
  root.Write("data/one.dat", "1");
  root.Write("other/x.dat", "x");
  // Long enough for a file system that keeps whole seconds (FAT keeps two).
  clock.skew_ns = 2'100'000'000;
  EXPECT_EQ(ReadAll("DATA\\ONE.DAT"), "1");
  EXPECT_EQ(ReadAll("DATA\\TWO.DAT"), "<error 2>");
  EXPECT_EQ(dos->Find("DATA\\*.*", dos::attr::kArchive)->size(), 1u);
  root.Write("data/two.dat", "2");
  EXPECT_EQ(dos->Find("DATA\\*.*", dos::attr::kArchive)->size(), 2u);  // a search sees it too
  EXPECT_EQ(ReadAll("DATA\\TWO.DAT"), "2");
  std::filesystem::rename(root / "data/one.dat", root / "data/One.dat");
  EXPECT_EQ(ReadAll("DATA\\one.dat"), "1");
  // A settled folder moved away: renaming it changed its times.
  EXPECT_EQ(ReadAll("OTHER\\X.DAT"), "x");
  std::filesystem::rename(root / "other", root / "moved");
  EXPECT_EQ(ReadAll("OTHER\\X.DAT"), "<error 3>");
  EXPECT_EQ(dos->Find("OTHER\\*.*", dos::attr::kArchive).error(), DosError::kPathNotFound);
}

TEST(DriveMap, HostFoldersAreAbsoluteWithoutAFinalSlash) {
  dos::DriveMap map;
  map.Map('c', "/home/sysop/dos/");
  map.Map('D', "/srv//cdrom");
  EXPECT_EQ(map.Root('C'), "/home/sysop/dos");
  EXPECT_EQ(map.Root('d'), "/srv/cdrom");
  EXPECT_EQ(map.Root('E'), std::nullopt);
  EXPECT_EQ(dos::DriveMap::Default().Root('C'), "/");
  EXPECT_EQ(dos::DriveMap::Default().Root('D'), std::nullopt);
}

TEST(DriveMap, StartDirectoryShowsOnItsDrive) {
  support::TempFolder c_root, d_root, elsewhere;
  d_root.Write("rg/files/song.mod", "mod");
  c_root.Write("x.dat", "x");
  dos::DriveMap drives;
  drives.Map('C', c_root.path());
  drives.Map('D', d_root.path());

  dos::Result<std::unique_ptr<dos::Dos>> in_d = dos::Dos::Start(drives, (d_root / "rg").string());
  ASSERT_TRUE(in_d.ok());
  dos::Dos& on_d = **in_d;
  EXPECT_EQ(on_d.CurrentDir(), "D:\\RG");
  EXPECT_EQ(*on_d.HostPath("FILES\\SONG.MOD"), d_root / "rg/files/song.mod");
  EXPECT_EQ(*on_d.HostPath("C:\\X.DAT"), c_root / "x.dat");
  EXPECT_EQ(on_d.Open("E:\\X.DAT").error(), DosError::kInvalidDrive);
  EXPECT_EQ(on_d.Find("Q:*.*", dos::attr::kArchive).error(), DosError::kInvalidDrive);
  EXPECT_EQ(on_d.ChangeDir("C:\\"), DosError::kNone);
  EXPECT_EQ(on_d.CurrentDir(), "C:\\");
  EXPECT_EQ(on_d.ChangeDir("D:"), DosError::kNone);  // each drive keeps its directory
  EXPECT_EQ(on_d.CurrentDir(), "D:\\RG");

  EXPECT_EQ(dos::Dos::Start(drives, elsewhere.path().string()).error(), DosError::kInvalidDrive);
}

TEST(DriveMap, DefaultDriveIsTheHostRoot) {
  support::TempFolder dir;
  dir.Write("Data/File.Dat", "x");
  dos::Result<std::unique_ptr<dos::Dos>> started = dos::Dos::Start(dos::DriveMap::Default(), "/");
  ASSERT_TRUE(started.ok());
  EXPECT_EQ((*started)->CurrentDir(), "C:\\");
  std::string dos_path = "C:" + dir.path().string() + "/DATA/FILE.DAT";
  for (char& c : dos_path) c = c == '/' ? '\\' : c;
  EXPECT_EQ(*(*started)->HostPath(dos_path), dir / "Data/File.Dat");
  EXPECT_EQ((*started)->Open("D:\\FILE.DAT").error(), DosError::kInvalidDrive);
}

// The DOS path of a host path, for a child that looks it up afresh: a long host name goes as
// the host spells it, so a sibling made since cannot take its alias; only a name a command
// tail cannot carry goes by its alias.
TEST_F(DosTest, DosPathOfSpellsTheHostNamesATailCarries) {
  root.Write("tl-describe-abc/song.lzh", "x");
  root.Write("with blank/a.lzh", "x");
  EXPECT_EQ(*dos->DosPathOf((root / "tl-describe-abc/song.lzh").string()), "C:\\tl-describe-abc\\song.lzh");
  root.MakeDir("tl-descr");  // would take the alias TL-DES~1 first
  EXPECT_EQ(*dos->DosPathOf((root / "tl-describe-abc/song.lzh").string()), "C:\\tl-describe-abc\\song.lzh");
  EXPECT_EQ(*dos->DosPathOf((root / "with blank/a.lzh").string()), "C:\\WITHBL~1\\a.lzh");
}

}  // namespace
}  // namespace dos_test

namespace {

// A folder known by its alias (tunelore_work is TUNELO~1) is held; a sibling sharing its first
// six characters made afterwards takes the alias, but the held folder keeps it for the paths
// that begin with it.
class HeldAliasTest : public dos_test::DosTest {};

TEST_F(HeldAliasTest, AHeldFolderKeepsItsAliasWhenASiblingTakesIt) {
  root.MakeDir("tunelore_work");
  root.MakeDir("tunelore_work/temp");
  root.Write("tunelore_work/temp/MINE.TXT", "mine");
  ASSERT_EQ(dos->HoldDirectory("C:\\TUNELO~1"), dos::DosError::kNone);
  EXPECT_EQ(ReadAll("C:\\TUNELO~1\\TEMP\\MINE.TXT"), "mine");

  root.MakeDir("tunelo_aaa");  // sorts first: the alias TUNELO~1 is its own now
  root.MakeDir("tunelo_aaa/temp");
  root.Write("tunelo_aaa/temp/MINE.TXT", "the sibling's");
  EXPECT_EQ(ReadAll("C:\\TUNELO~1\\TEMP\\MINE.TXT"), "mine");
  EXPECT_EQ(ReadAll("C:\\tunelo~1\\temp\\MINE.TXT"), "mine");
  auto found = dos->Find("C:\\TUNELO~1\\TEMP\\*.*", dos::attr::kArchive);
  ASSERT_TRUE(found.ok());
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ(ReadAll("C:\\TUNELO~2\\TEMP\\MINE.TXT"), "mine");
}


}  // namespace
