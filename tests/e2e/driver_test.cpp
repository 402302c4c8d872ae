// tunelore started as a process, with its output going to a file.

#include <gtest/gtest.h>

#include "run_program.h"

namespace {

const std::string kTunelore = TUNELORE_BIN;

const char kUsage[] =
    "\n"
    "Format for Tunelore v1.0\n"
    "\n"
    "TUNELORE.EXE <.DIR file> <Process mode>\n"
    "\n"
    "Where <.DIR file> is the name of the file directory .DIR file you\n"
    "wish to process.  (With or without the .DIR extension.)\n"
    "\n"
    "Where <Process mode> is an integer 1-4, controlling how the MOD files\n"
    "will be processed.  See TUNELORE.DOC for more info.\n"
    "\n";

TEST(Driver, MissingWordsShowTheUsageText) {
  e2e::TempDir dir;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"GENERAL.DIR"}, {"  "}, {"\t"}}) {
    auto run = e2e::RunProgram(kTunelore, args, dir.path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, kUsage);
  }
  // Nothing was made: no TUNELORE.CFG was needed and no working directory exists.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Driver, ArgumentWithABlankIsTwoWords) {
  e2e::TempDir dir;
  // "GENERAL.DIR 2" as one quoted argument is two words, as under DOS: the configuration is
  // looked for, so the run got past the usage text.
  auto run = e2e::RunProgram(kTunelore, {"GENERAL.DIR 2"}, dir.path());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "TUNELORE.CFG not found!  Please run SETUP.EXE!\n");
}

TEST(Driver, MissingConfigurationIsAnOrderlyStop) {
  e2e::TempDir dir;
  auto run = e2e::RunProgram(kTunelore, {"GENERAL.DIR", "2"}, dir.path());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "TUNELORE.CFG not found!  Please run SETUP.EXE!\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Driver, ReadOnlyConfigurationCountsAsMissing) {
  e2e::TempDir dir;
  e2e::WriteFile(dir.path() / "TUNELORE.CFG", std::string(1024, '\0'));
  std::filesystem::permissions(dir.path() / "TUNELORE.CFG", std::filesystem::perms::owner_read |
                                                                std::filesystem::perms::group_read);
  auto run = e2e::RunProgram(kTunelore, {"GENERAL.DIR", "2"}, dir.path());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "TUNELORE.CFG not found!  Please run SETUP.EXE!\n");
}

TEST(Driver, ShortConfigurationIsAReadPastTheEnd) {
  e2e::TempDir dir;
  e2e::WriteFile(dir.path() / "tunelore.cfg", std::string(1023, '\0'));
  auto run = e2e::RunProgram(kTunelore, {"GENERAL.DIR", "2"}, dir.path());
  EXPECT_EQ(run.exit_code, 100);
  EXPECT_NE(run.err.find("100"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("TUNELORE.CFG"), std::string::npos) << run.err;
  EXPECT_EQ(e2e::ReadFile(dir.path() / "tunelore.cfg"), std::string(1023, '\0'));
}

TEST(Driver, StartOutsideEveryMappedDriveIsAnOrderlyStop) {
  e2e::TempDir dir;
  e2e::TempDir elsewhere;
  auto run = e2e::RunProgram(kTunelore, {"GENERAL.DIR", "2"}, dir.path(),
                             {{"TUNELORE_DRIVES", "C=" + elsewhere.path().string()}});
  EXPECT_EQ(run.exit_code, 1);
  std::string shown = run.out;  // the console wraps at column 80
  std::erase(shown, '\n');
  EXPECT_EQ(shown, "Error!  The start directory " + dir.path().string() +
                       " lies on no DOS drive (see TUNELORE_DRIVES).");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Driver, WorkingDirectoriesLongerThanADosPathAreAnOrderlyStop) {
  e2e::TempDir dir;
  // C: and 19 levels of "\ABCDEFGH.IJK" make 249 characters: the start directory fits in a
  // DOS path, C:\...\backup (256) does not.
  std::filesystem::path start = dir.path();
  for (int level = 0; level < 19; ++level) start /= "ABCDEFGH.IJK";
  std::filesystem::create_directories(start);
  e2e::WriteFile(start / "TUNELORE.CFG", std::string(1024, '\0'));
  auto run = e2e::RunProgram(kTunelore, {"GENERAL.DIR", "2"}, start,
                             {{"TUNELORE_DRIVES", "C=" + dir.path().string()}});
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  EXPECT_NE(run.out.find("Error!  The start directory is too long"), std::string::npos) << run.out;
  EXPECT_FALSE(std::filesystem::exists(start / "backup"));
  EXPECT_FALSE(std::filesystem::exists(start / "temp"));
}

}  // namespace
