// A walk's opens in a big folder whose files are stored in lower case while the listing names
// them in capitals: the folder's names are read once, and still every change made behind the
// layer's back is noticed, the exact name winning where it appears.

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "dos_fixture.h"

namespace dos_test {
namespace {

using dos::DosError;

std::string Name(const char* format, int i) {
  char name[32];
  std::snprintf(name, sizeof name, format, i);
  return name;
}

TEST_F(DosTest, BigFolderReadOnceStillSeesChangesAndTheExactNameWins) {
  SkewedClock clock;
  dos->UseClock(clock);
  constexpr int kFiles = 6000;
  for (int i = 0; i < kFiles; ++i) root.Write(Name("big/m%04d.mod", i), "lower");
  struct stat folder;
  ASSERT_EQ(::stat((root / "big").c_str(), &folder), 0);
  ASSERT_GT(folder.st_size, 128 * 1024) << "a folder too small to be left unread";
  // Long after the folder's last change, as a walk over an old area finds it.
  clock.skew_ns = 3'000'000'000;

  dos->ExpectOpens("BIG\\", kFiles);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(ReadAll(Name("BIG\\M%04d.MOD", i)), "lower") << i;

  // Made behind the layer's back: a new file is found at once, a failed lookup asks again.
  root.Write("big/m9999.mod", "new");
  EXPECT_EQ(ReadAll("BIG\\M9999.MOD"), "new");
  EXPECT_EQ(ReadAll("BIG\\M9998.MOD"), "<error 2>");

  // The exact name appears beside the lower-case one, another file goes: once the folder has
  // been asked again (a few milliseconds at most), the exact name wins.
  root.Write("big/M0300.MOD", "exact");
  std::filesystem::remove(root / "big/m0301.mod");
  clock.skew_ns += 3'000'000'000;
  EXPECT_EQ(ReadAll("BIG\\M0300.MOD"), "exact");
  EXPECT_EQ(ReadAll("BIG\\M0301.MOD"), "<error 2>");
  EXPECT_EQ(ReadAll("BIG\\M0302.MOD"), "lower");
  EXPECT_EQ(ReadAll("BIG\\m0303.mod"), "lower");
}

TEST_F(DosTest, ReadOnlyModuleInBigFolderIsRefused) {
  for (int i = 0; i < 6000; ++i) root.Write(Name("big/m%04d.mod", i), "lower");
  ::chmod((root / "big/m0042.mod").c_str(), 0444);
  dos->ExpectOpens("BIG\\", 6000);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(ReadAll(Name("BIG\\M%04d.MOD", i)), i == 42 ? "<error 5>" : "lower") << i;
  }
}

}  // namespace
}  // namespace dos_test
