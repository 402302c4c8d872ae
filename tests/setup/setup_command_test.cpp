// setup's command line: --help and --version before anything is read, --set storing paths as
// the form does, --show printing them back, and the mistakes refused before any file is
// touched.

#include <gtest/gtest.h>

#include <sstream>

#include "setup/command_line.h"
#include "setup_fixture.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace setup_test {
namespace {

struct Output {
  int exit_code;
  std::string out, err;
  bool started;  // whether the DOS layer was asked for
};

class SetupCommandTest : public SetupTest {
 protected:
  Output Command(const std::vector<std::string>& words) {
    std::ostringstream out, err;
    bool started = false;
    int exit_code = setup::RunCommandLine(words, out, err, [&] {
      started = true;
      auto dos = dos::Dos::Start(dos::DriveMap::Default(), folder_.path().string());
      return settings::StartedHere(std::move(*dos));
    });
    return {exit_code, out.str(), err.str(), started};
  }
};

TEST(SetupCommandProcessTest, HelpAndVersionReadAndCreateNothing) {
  support::TempFolder folder;
  // A drive map the DOS layer would refuse: neither option gets that far.
  const support::RunOptions options{.cwd = folder.path(), .extra_env = {{"TUNELORE_DRIVES", "D=/nowhere"}}};
  const support::ProgramRun help = support::RunProgram(SETUP_PROGRAM, {"--help"}, options);
  EXPECT_EQ(help.exit_code, 0) << help.err;
  for (const char* part : {"Usage: tunelore-setup", "--show", "--set NAME=PATH", "TUNELORE_DRIVES", "Exit codes:"})
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  const support::ProgramRun version = support::RunProgram(SETUP_PROGRAM, {"--version"}, options);
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "tunelore-setup 1.0\n");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// The same four paths typed into the form and given to --set make the same file, filler bytes
// included; --show prints them as --set takes them, so its output stores the same file again.
TEST_F(SetupCommandTest, SetStoresWhatTheFormSavesAndShowPrintsItBack) {
  std::vector<std::uint8_t> stored = ConfigBytes({"\\PKZIP\\", "\\ARJ\\", "c:\\lzh", "\\BBS\\DATA\\"}, 0xEE);
  stored.insert(stored.end(), {1, 2, 3});
  WriteConfig(stored);
  ASSERT_EQ(Run(Script({{kCloseAbout, Key(key::kAltD)},
                        Typed("c:\\tools"),
                        {Key(key::kTab), Key(key::kAltD), Key(key::kTab), Key(key::kTab), Key(key::kAltD)},
                        Typed("\\bbs\\d\x84ta"),
                        {Key(key::kF10), kCloseCheck}})),
            0);
  const std::vector<std::uint8_t> by_form = ReadConfig();

  WriteConfig(stored);
  const Output set = Command({"--set", "pkunzip=c:\\tools", "ARJ=", "Data=\\bbs\\d\u00e4ta"});
  EXPECT_EQ(set.exit_code, 0) << set.err;
  EXPECT_EQ(ReadConfig(), by_form);
  EXPECT_NE(set.err.find("tunelore will not find \\BBS\\D\u00e4TA\\FBASES.DAT\n"), std::string::npos) << set.err;

  const Output show = Command({"--show"});
  EXPECT_EQ(show.exit_code, 0) << show.err;
  EXPECT_EQ(show.out, "PKUNZIP=C:\\TOOLS\\\nARJ=\nLHARC=C:\\LZH\\\nDATA=\\BBS\\D\u00e4TA\\\n");

  std::vector<std::string> again = {"--set"};
  std::istringstream lines(show.out);
  for (std::string line; std::getline(lines, line);) again.push_back(line);
  EXPECT_EQ(Command(again).exit_code, 0);
  EXPECT_EQ(ReadConfig(), by_form);
}

// A path typed with slashes into the form is stored as DOS writes it, as --set stores it.
TEST_F(SetupCommandTest, TheFormStoresSlashesAsBackslashes) {
  WriteConfig(ConfigBytes(kDefaultTexts));
  ASSERT_EQ(Run(Script({{kCloseAbout, Key(key::kAltD)}, Typed("/usr/lib/tunelore"), {Key(key::kF10), kCloseCheck}})), 0);
  EXPECT_EQ(ReadConfig(), WithTexts(ConfigBytes(kDefaultTexts), {"\\USR\\LIB\\TUNELORE\\", "\\ARJ\\", "\\LZH\\", "\\BBS\\DATA\\"}));
}

TEST_F(SetupCommandTest, SetCreatesAMissingFileWithTheDefaultsFirst) {
  ASSERT_EQ(Command({"--set", "DATA=\\rg\\data"}).exit_code, 0);
  // The default's last byte stays behind the shorter text, as the form leaves it.
  EXPECT_EQ(ReadConfig(), WithTexts(ConfigBytes(kDefaultTexts), {"\\PKZIP\\", "\\ARJ\\", "\\LZH\\", "\\RG\\DATA\\"}));
}

TEST_F(SetupCommandTest, MistakesAreRefusedBeforeAnyFileIsTouched) {
  struct Case {
    std::vector<std::string> words;
    const char* said;
  };
  const std::vector<Case> cases = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--help", "me"}, "'--help' takes no more words"},
      {{"--show", "DATA"}, "'--show' takes no more words"},
      {{"--set"}, "--set needs at least one NAME=PATH"},
      {{"--set", "ZIP=\\PKZIP\\"}, "NAME one of PKUNZIP, ARJ, LHARC, DATA"},
      {{"--set", "DATA"}, "NAME one of PKUNZIP, ARJ, LHARC, DATA"},
      {{"--set", "ARJ=\\ARJ\\", "DATA=\\A\tB\\"}, "a character that TUNELORE.CFG cannot keep"},
      {{"--set", "DATA=\\\u20ac\\"}, "a character that TUNELORE.CFG cannot keep"},
      {{"--set", "DATA=\\\xC3"}, "a character that TUNELORE.CFG cannot keep"},
      {{"--set", "DATA=" + std::string(256, 'A')}, "longer than 255 characters"},
      // Its backslash would make the 256th character.
      {{"--set", "DATA=" + std::string(255, 'A')}, "with its trailing backslash is longer than 255 characters"},
      // A refused escape sequence is shown, never sent to the terminal.
      {{"--set", "DATA=\\\x1b]0;owned\x07\\"}, "'DATA=\\\\x1B]0;owned\\x07\\': the path holds a character"},
      {{"--set", "DATA=\\\xc2\x9b" "2J"}, "'DATA=\\\\xC2\\x9B2J': the path holds a character"},
      {{"--\x1b[2Jbogus"}, "unknown option '--\\x1B[2Jbogus'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    const Output run = Command(c.words);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("tunelore-setup --help"), std::string::npos) << run.err;
    EXPECT_FALSE(run.started);
    EXPECT_FALSE(folder_.Exists("TUNELORE.CFG"));
    EXPECT_EQ(run.err.find_first_of("\x1b\x07"), std::string::npos) << run.err;
  }
  // 255 characters fit with the backslash, typed or added.
  for (const std::string& path : {"\\" + std::string(253, 'a'), "\\" + std::string(253, 'a') + "\\"}) {
    ASSERT_EQ(Command({"--set", "DATA=" + path}).exit_code, 0);
    EXPECT_EQ(ReadConfig(), WithTexts(ConfigBytes(kDefaultTexts),
                                      {"\\PKZIP\\", "\\ARJ\\", "\\LZH\\", "\\" + std::string(253, 'A') + "\\"}));
  }
}

// A DOS path typed without quotes reaches setup without its backslashes; one typed with
// slashes is stored as DOS writes it.
TEST_F(SetupCommandTest, SetRefusesAPathTheShellTookTheBackslashesOfAndStoresSlashesAsBackslashes) {
  struct Refused {
    std::string word;
    const char* said;
  };
  const std::vector<Refused> refused = {
      // What bash leaves of DATA=\HOME\SYSOP\BBS\DATA and of DATA=R:\DATA.
      {"DATA=HOMESYSOPBBSDATA", "'DATA=HOMESYSOPBBSDATA': the path holds no \\ or /.\n"
                                "The shell takes unquoted backslashes: quote the word ('DATA=\\BBS\\DATA'),\n"
                                "or write / for \\ (DATA=/bbs/data).\n"},
      {"data=R:DATA", "'data=R:DATA': the path holds no \\ or /."},
      {"LHARC=..", "(LHARC=/bbs/data)"},
  };
  for (const Refused& c : refused) {
    SCOPED_TRACE(c.word);
    const Output run = Command({"--set", "ARJ=\\A\\", c.word});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_FALSE(run.started);
    EXPECT_FALSE(folder_.Exists("TUNELORE.CFG"));
  }
  const Output set = Command({"--set", "LHARC=/usr/lib/tunelore/", "PKUNZIP=/usr/lib/tunelore", "ARJ=r:/arj",
                              "data=D:\\RG/Data\\"});
  EXPECT_EQ(set.exit_code, 0) << set.err;
  EXPECT_EQ(ReadConfig(), WithTexts(ConfigBytes(kDefaultTexts), {"\\USR\\LIB\\TUNELORE\\", "R:\\ARJ\\",
                                                                 "\\USR\\LIB\\TUNELORE\\", "D:\\RG\\DATA\\"}));
  EXPECT_EQ(Command({"--show"}).out,
            "PKUNZIP=\\USR\\LIB\\TUNELORE\\\nARJ=R:\\ARJ\\\nLHARC=\\USR\\LIB\\TUNELORE\\\nDATA=D:\\RG\\DATA\\\n");
}

TEST_F(SetupCommandTest, ShowNeedsAWholeFileAndLeavesItAsItIs) {
  const Output missing = Command({"--show"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("no TUNELORE.CFG in C:\\"), std::string::npos) << missing.err;
  EXPECT_FALSE(folder_.Exists("TUNELORE.CFG"));

  // Cut short, with the first text whole: --show says so and what mends it; --set writes the
  // record whole, keeping that text.
  std::vector<std::uint8_t> short_file(100, 'x');
  short_file[0] = 4;
  std::copy_n("\\TL\\", 4, short_file.begin() + 1);
  WriteConfig(short_file);
  const Output show = Command({"--show"});
  EXPECT_EQ(show.exit_code, 1);
  EXPECT_EQ(show.out, "");
  EXPECT_EQ(show.err, "tunelore-setup: TUNELORE.CFG holds 100 of its 1,024 bytes\n"
                      "--set or the form writes it whole, keeping the paths it still holds.\n");
  EXPECT_EQ(ReadConfig(), short_file);
  const Output set = Command({"--set", "ARJ=\\A\\"});
  EXPECT_EQ(set.exit_code, 0);
  EXPECT_NE(set.err.find("tunelore-setup: TUNELORE.CFG held 100 of its 1,024 bytes; written whole, with the paths it "
                         "still held\n"),
            std::string::npos)
      << set.err;
  EXPECT_EQ(ReadConfig(), WithTexts(ConfigBytes(kDefaultTexts), {"\\TL\\", "\\A\\", "\\LZH\\", "\\BBS\\DATA\\"}));
}

}  // namespace
}  // namespace setup_test
