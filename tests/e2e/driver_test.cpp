// tunelore started as a process, with its output going to a file.

#include <gtest/gtest.h>

#include "support/program_run.h"
#include "support/temp_folder.h"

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
  support::TempFolder dir;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"GENERAL.DIR"}, {"  "}, {"\t"}}) {
    auto run = support::RunProgram(kTunelore, args, {.cwd = dir.path()});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, kUsage);
  }
  // Nothing was made: no TUNELORE.CFG was needed and no working directory exists.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// --help and --version come before anything is read or made, and before the terminal is taken.
TEST(Driver, HelpAndVersionOfTuneloreAndDirview) {
  const std::string dirview = std::string(BIN_DIR) + "/dirview";
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::vector<std::string> shown;  // what the text must hold
  };
  const std::vector<Case> cases = {
      {kTunelore, {"--help"}, {"Usage: tunelore [--all-formats] LISTING MODE\n", "TUNELORE_LOG ",
                               "TUNELORE_DRIVES ", "Exit codes:", "3 to 101 "}},
      {kTunelore, {"--help", "GENERAL.DIR", "2"}, {"Usage: tunelore "}},
      {kTunelore, {"--version"}, {"tunelore 1.0\n"}},
      {dirview, {"--help"}, {"Usage: dirview LISTING.DIR [EXTENDED.DAT | LISTING.EXT]\n", "Exit codes:"}},
      {dirview, {"--version"}, {"dirview 1.0\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + c.args[0]);
    support::TempFolder dir;
    auto run = support::RunProgram(c.program, c.args, {.cwd = dir.path()});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    for (const std::string& text : c.shown) EXPECT_NE(run.out.find(text), std::string::npos) << text << run.out;
    if (c.args[0] == "--version") {
      EXPECT_EQ(run.out, c.shown[0]);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

// The message of the screen, and for a log the folder searched and setup's name on Linux.
const char kMissingConfig[] =
    "TUNELORE.CFG not found!  Please run SETUP.EXE!\n"
    "SETUP.EXE is tunelore-setup here: run it in C:\\ to make TUNELORE.CFG.\n";

// The test's folder is drive C:, so the folder searched reads C:\.
support::RunOptions InFolderAsDriveC(const support::TempFolder& dir) {
  return {.cwd = dir.path(), .extra_env = {{"TUNELORE_DRIVES", "C=" + dir.path().string()}}};
}

TEST(Driver, ArgumentWithABlankIsTwoWords) {
  support::TempFolder dir;
  // "GENERAL.DIR 2" as one quoted argument is two words, as under DOS: the configuration is
  // looked for, so the run got past the usage text.
  auto run = support::RunProgram(kTunelore, {"GENERAL.DIR 2"}, InFolderAsDriveC(dir));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, kMissingConfig);
}

TEST(Driver, MissingConfigurationIsAnOrderlyStop) {
  support::TempFolder dir;
  auto run = support::RunProgram(kTunelore, {"GENERAL.DIR", "2"}, InFolderAsDriveC(dir));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, kMissingConfig);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Not found, as the Part says; in plain output the second line says why.
TEST(Driver, ReadOnlyConfigurationIsNotFoundAndSaysWhy) {
  support::TempFolder dir;
  support::WriteFile(dir.path() / "TUNELORE.CFG", std::string(1024, '\0'));
  std::filesystem::permissions(dir.path() / "TUNELORE.CFG", std::filesystem::perms::owner_read |
                                                                std::filesystem::perms::group_read);
  auto run = support::RunProgram(kTunelore, {"GENERAL.DIR", "2"}, InFolderAsDriveC(dir));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), "TUNELORE.CFG not found!  Please run SETUP.EXE!\n");
  EXPECT_NE(run.out.find("\nThe file exists but is read-only ("), std::string::npos) << run.out;
}

TEST(Driver, ShortConfigurationIsAReadPastTheEnd) {
  support::TempFolder dir;
  support::WriteFile(dir.path() / "tunelore.cfg", std::string(1023, '\0'));
  auto run = support::RunProgram(kTunelore, {"GENERAL.DIR", "2"}, {.cwd = dir.path()});
  EXPECT_EQ(run.exit_code, 100);
  EXPECT_NE(run.err.find("100"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("TUNELORE.CFG"), std::string::npos) << run.err;
  EXPECT_EQ(support::ReadFile(dir.path() / "tunelore.cfg"), std::string(1023, '\0'));
}

TEST(Driver, StartOutsideEveryMappedDriveIsAnOrderlyStop) {
  support::TempFolder dir;
  support::TempFolder elsewhere;
  auto run = support::RunProgram(kTunelore, {"GENERAL.DIR", "2"}, 
                                 {.cwd = dir.path(),
                                  .extra_env = {{"TUNELORE_DRIVES", "C=" + elsewhere.path().string()}}});
  EXPECT_EQ(run.exit_code, 1);
  std::string shown = run.out;  // the console wraps at column 80
  std::erase(shown, '\n');
  EXPECT_EQ(shown, "Error!  The start directory " + dir.path().string() +
                       " lies on no DOS drive (see TUNELORE_DRIVES).");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Driver, WorkingDirectoriesLongerThanADosPathAreAnOrderlyStop) {
  support::TempFolder dir;
  // C: and 19 levels of "\ABCDEFGH.IJK" make 249 characters: the start directory fits in a
  // DOS path, C:\...\backup (256) does not.
  std::filesystem::path start = dir.path();
  for (int level = 0; level < 19; ++level) start /= "ABCDEFGH.IJK";
  std::filesystem::create_directories(start);
  support::WriteFile(start / "TUNELORE.CFG", std::string(1024, '\0'));
  auto run = support::RunProgram(kTunelore, {"GENERAL.DIR", "2"}, 
                                 {.cwd = start, .extra_env = {{"TUNELORE_DRIVES", "C=" + dir.path().string()}}});
  EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
  EXPECT_NE(run.out.find("Error!  The start directory is too long"), std::string::npos) << run.out;
  EXPECT_FALSE(std::filesystem::exists(start / "backup"));
  EXPECT_FALSE(std::filesystem::exists(start / "temp"));
}

}  // namespace
