// setup in a real terminal: a private tmux server at 80x25 drives the program with send-keys,
// mouse clicks as raw SGR reports, and reads the pane back with its colours.

#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "setup_fixture.h"
#include "support/program_run.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace setup_test {
namespace {

using support::CellAt;
using support::Pane;
using support::RowText;

// ANSI white (15) is the label colour of the focused field; unfocused labels are yellow (11).
bool LabelFocused(const Pane& pane, int x, int y) {
  // Colours here are ANSI numbers, where blue is 4, while in the attribute 0x1F of the memory
  // tests blue is 1. The cell asked for must be a letter of the label, such as (16,9) for PKUNZIP.
  const support::PaneCell cell = CellAt(pane, x, y);
  return cell.fg == 15 && cell.bg == 4;
}

// The SGR report of a left button press at a screen cell.
std::string Click(int x, int y) { return "\x1b[<0;" + std::to_string(x) + ";" + std::to_string(y) + "M"; }

// Runs the built setup program in a tmux pane, with a temporary folder as its working directory.
// The program runs on its own time, so tests send input, wait until its effect is on the screen,
// and then go on; a fixed order of sends alone would race with it. Start or StartShell comes
// first, and WaitForExit comes last because it also checks the terminal and kills the session.
class SetupTmuxTest : public ::testing::Test {
 protected:
  // A skip in SetUp also keeps the test's body from running, so no test reaches Start without
  // tmux.
  void SetUp() override {
    if (!support::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  }

  // Entries are tmux key names such as BTab or M-d. With "-l" in front, send-keys types the rest
  // letter by letter instead of looking it up as a name.
  void Keys(const std::vector<std::string>& keys) { tmux_.SendKeys(keys); }

  // Starts setup in the folder through a shell that keeps, in files there, setup's process id,
  // its error output and exit code, and the terminal's settings before and after it.
  void Start(int columns = 80, int rows = 25, const std::string& environment = "") {
    // A test may call Start twice in one folder. An exit code left from the first run would make
    // WaitForExit return at once.
    std::filesystem::remove(folder_ / "exit_code");
    // The inner shell writes its own process id and then becomes setup through exec, so the id in
    // pid is setup's; the escaped dollars keep the outer shell from filling in its own. The code
    // is saved before stty overwrites $?, and exit_code is written after stty_after, so whoever
    // sees the code can read the settings. The sleep keeps the pane open for captures after setup
    // has ended.
    const std::string run = "stty -g >stty_before; " + environment + " sh -c \"echo \\$\\$ >pid; exec " +
                            SETUP_PROGRAM + "\" 2>errors; code=$?; stty -g >stty_after; echo $code >exit_code; printf PROMPT; sleep 60";
    tmux_.Start(run, columns, rows, folder_.path());
  }

  // An interactive shell with job control in the folder; the test types its commands.
  void StartShell() { tmux_.Start("env PS1='$ ' sh -i", 80, 25, folder_.path()); }
  void Type(const std::string& command) {
    Keys({"-l", command});
    // Enter goes in a call of its own, since after "-l" it would be typed as five letters.
    Keys({"Enter"});
  }
  // True means the file exists, not that it is complete: the shell creates the target of a
  // redirection before the command writes to it.
  bool WaitForFile(const std::string& name) {
    // 400 tries of 50 milliseconds give up after about 20 seconds.
    for (int attempt = 0; attempt < 400; ++attempt) {
      if (folder_.Exists(name)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // The tests expect "011" while setup holds the terminal and "000" when it has let go.
  bool WaitForMouseModes(const std::string& modes) {
    for (int attempt = 0; attempt < 400; ++attempt) {
      if (tmux_.MouseModes() == modes) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  Pane Capture() { return tmux_.Capture(); }
  bool WaitFor(const std::function<bool(const Pane&)>& shown) { return tmux_.Shows(shown); }
  // The text may stand anywhere in the row, so callers that care about where it ends include the
  // filler or a blank behind it.
  bool WaitForText(int y, const std::string& text) {
    return WaitFor([&](const Pane& pane) { return RowText(pane, y).find(text) != std::string::npos; });
  }
  // The row that shows the text, once it is shown; 0 when it never is.
  int WaitForRow(const std::string& text) {
    int found = 0;
    WaitFor([&](const Pane& pane) {
      // Stopping at the first match gives the topmost row that has the text.
      for (int y = 1; y <= static_cast<int>(pane.size()) && found == 0; ++y)
        if (RowText(pane, y).find(text) != std::string::npos) found = y;
      return found != 0;
    });
    return found;
  }

  // The exit code once the program has ended; the terminal must be as it was before.
  int WaitForExit() {
    for (int attempt = 0; attempt < 400; ++attempt) {
      std::ifstream in(folder_ / "exit_code");
      int code;
      // Reading fails while the file is missing or still empty, and the loop then tries again, so
      // a half-finished redirection is not taken for a code.
      if (in >> code) {
        EXPECT_EQ(ReadText("stty_after"), ReadText("stty_before")) << "the terminal's mode is not restored";
        EXPECT_EQ(tmux_.MouseModes(), "000") << "mouse reporting is still on";
        // The shell is still in its sleep; ending the session here lets the same test call Start
        // again.
        tmux_.KillSession();
        return code;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // No process can report -1 as its exit status, so a timeout cannot be mistaken for a real
    // code.
    return -1;
  }

  std::vector<std::uint8_t> ReadFile(const std::string& name) const { return folder_.ReadBytes(name); }
  std::string ReadText(const std::string& name) const { return folder_.Read(name); }
  void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    folder_.WriteBytes(name, bytes);
  }

  support::TempFolder folder_;
  // Members are destroyed in reverse order, so the session goes before the folder it runs in.
  support::TmuxSession tmux_{"setup-test"};
};

TEST_F(SetupTmuxTest, EditsWithKeysAndClicksAndSavesOnOk) {
  Start();
  ASSERT_TRUE(WaitForText(9, "Tunelore v1.0 for Renegade")) << "no about box";
  // No key has been sent yet, so the file with the default paths must come from setup's start and
  // not from a save.
  EXPECT_EQ(ReadFile("TUNELORE.CFG"), ConfigBytes(kDefaultTexts)) << "created before the screen is shown";
  Pane first = Capture();
  // The shade character takes three bytes in UTF-8, so six bytes are the first two columns.
  EXPECT_EQ(RowText(first, 1).substr(0, 6), "░░");
  EXPECT_EQ(CellAt(first, 10, 5).ch, "┌");
  EXPECT_EQ(CellAt(first, 13, 5).ch, "■");
  EXPECT_EQ(CellAt(first, 13, 5).fg, 6);  // cyan on blue
  EXPECT_EQ(CellAt(first, 13, 5).bg, 4);
  EXPECT_EQ(CellAt(first, 16, 7).bg, 5);  // the about box in magenta
  EXPECT_EQ(tmux_.MouseModes(), "011");

  Keys({"Enter"});
  ASSERT_TRUE(WaitForText(9, "PKUNZIP.EXE Path"));
  Keys({"M-d"});
  Keys({"-l", "c:\\tools\\"});
  ASSERT_TRUE(WaitForText(9, "C:\\TOOLS\\▓"));
  Keys({"Tab"});
  ASSERT_TRUE(WaitFor([](const Pane& pane) { return LabelFocused(pane, 20, 10); })) << "Tab to ArjField";
  Keys({"BTab"});
  // Both labels are checked, because the focus must have left ARJ as well as reached PKUNZIP.
  ASSERT_TRUE(WaitFor([](const Pane& pane) { return LabelFocused(pane, 16, 9) && !LabelFocused(pane, 20, 10); }))
      << "Shift+Tab back to PkunzipField";
  tmux_.SendBytes(Click(40, 13));
  ASSERT_TRUE(WaitFor([](const Pane& pane) { return LabelFocused(pane, 20, 13); })) << "click on DataField";
  Keys({"M-d"});
  Keys({"-l", "d:\\bbs\\data"});
  ASSERT_TRUE(WaitForText(13, "D:\\BBS\\DATA▓"));
  // Column 27 of row 17 is the O of the OK button, which saves the form.
  tmux_.SendBytes(Click(27, 17));
  // The folder holds none of the files the paths should lead to, so the window of missing files
  // opens after the save and needs its own Enter before setup ends.
  ASSERT_NE(WaitForRow("Not found"), 0);
  Keys({"Enter"});
  ASSERT_EQ(WaitForExit(), 0);
  // The last path was typed in lower case without a final backslash and is saved as D:\BBS\DATA\,
  // 12 characters, so byte 768, the start of the fourth slot, holds 12.
  EXPECT_EQ(ReadFile("TUNELORE.CFG"),
            WithTexts(ConfigBytes(kDefaultTexts), {"C:\\TOOLS\\", "\\ARJ\\", "\\LZH\\", "D:\\BBS\\DATA\\"}));
}

TEST_F(SetupTmuxTest, F10SavesAndEscLeavesTheFileAsItWas) {
  WriteFile("TUNELORE.CFG", ConfigBytes({"\\pkzip", "", "", "\\bbs\\"}));
  Start();
  ASSERT_TRUE(WaitForText(9, "Tunelore v1.0 for Renegade"));
  Keys({"Enter"});
  ASSERT_TRUE(WaitForText(9, "\\PKZIP\\▓"));
  Keys({"Tab"});
  Keys({"-l", "e:\\arj"});
  ASSERT_TRUE(WaitForText(10, "E:\\ARJ▓"));
  Keys({"F10"});
  ASSERT_NE(WaitForRow("Not found"), 0);
  Keys({"Enter"});
  ASSERT_EQ(WaitForExit(), 0);
  // The third path stays empty: a final backslash is added to a path that has text, not to an
  // empty one.
  const std::vector<std::uint8_t> saved = ConfigBytes({"\\PKZIP\\", "E:\\ARJ\\", "", "\\BBS\\"});
  EXPECT_EQ(ReadFile("TUNELORE.CFG"), saved);

  Start();
  ASSERT_TRUE(WaitForText(9, "Tunelore v1.0 for Renegade"));
  Keys({"Enter"});
  ASSERT_TRUE(WaitForText(9, "PKUNZIP.EXE Path"));
  Keys({"-l", "zzz"});
  // Waiting for the letters makes sure there is an edit to throw away when Escape arrives.
  ASSERT_TRUE(WaitForText(9, "\\PKZIP\\ZZZ"));
  Keys({"Escape"});
  ASSERT_EQ(WaitForExit(), 0);
  EXPECT_EQ(ReadFile("TUNELORE.CFG"), saved);
}

// F2 to F4 arrive as ESC O Q, R and S; Alt+digit as ESC and the digit, Alt+Enter as ESC and
// CR. None of them is a key of the form: it keeps running with the edits, and Esc leaves the
// file as it was.
TEST_F(SetupTmuxTest, KeysTheFormDoesNotKnowLeaveItRunning) {
  WriteFile("TUNELORE.CFG", ConfigBytes({"\\PKZIP\\", "", "", "\\BBS\\"}));
  const std::vector<std::uint8_t> before = ReadFile("TUNELORE.CFG");
  Start();
  ASSERT_TRUE(WaitForText(9, "Tunelore v1.0 for Renegade"));
  Keys({"Enter"});
  ASSERT_TRUE(WaitForText(9, "\\PKZIP\\▓"));
  Keys({"-l", "zz"});
  ASSERT_TRUE(WaitForText(9, "\\PKZIP\\ZZ▓"));
  // Each key goes in a call of its own. Were a sequence taken apart, its ESC could end the form or
  // its last character, such as Q or 1, could land in the field.
  for (const char* keys : {"F2", "F3", "F4", "M-1", "M-9", "M-Enter", "S-F2", "C-F3", "M-F4", "F12"}) Keys({keys});
  Keys({"-l", "y"});
  // The y right behind ZZ shows both that the form still reads keys and that nothing was typed in
  // between.
  ASSERT_TRUE(WaitForText(9, "\\PKZIP\\ZZY▓")) << "the form ended or took a key as a letter";
  EXPECT_TRUE(LabelFocused(Capture(), 16, 9)) << "the focus moved";
  EXPECT_EQ(ReadFile("TUNELORE.CFG"), before);
  Keys({"Escape"});
  ASSERT_EQ(WaitForExit(), 0);
  EXPECT_EQ(ReadFile("TUNELORE.CFG"), before);
}

// A BBS on drive C: with the archivers in \TOOLS and the data in \BBS\DATA; ARJ's path is
// mistyped and LHARC's typed wrong. The window names just those files, and the file is saved
// before it is closed.
TEST_F(SetupTmuxTest, AfterSavingAWrongPathAWindowNamesWhatTuneloreWillNotFind) {
  // Empty files will do, as the check asks whether they exist. Two names are in lower case on
  // purpose: they must still be found through the upper-case paths.
  folder_.Write("tools/PKUNZIP.EXE", "");
  folder_.Write("tools/arj.exe", "");
  folder_.Write("bbs/data/fbases.dat", "");
  WriteFile("TUNELORE.CFG", ConfigBytes({"\\TOOLS\\", "\\TOOLZ\\", "", "\\BBS\\DATA\\"}));
  // Start puts this assignment in front of the inner shell, so setup inherits it and sees the
  // test's folder as drive C:.
  Start(80, 25, "TUNELORE_DRIVES=" + support::ShellWord("C=" + folder_.path().string()));
  ASSERT_TRUE(WaitForText(9, "Tunelore v1.0 for Renegade"));
  Keys({"Enter"});
  ASSERT_TRUE(WaitForText(10, "\\TOOLZ\\▓"));
  Keys({"Tab", "Tab"});
  Keys({"-l", "c:\\lzh"});
  ASSERT_TRUE(WaitForText(11, "C:\\LZH▓"));
  Keys({"F10"});
  const int title_row = WaitForRow("Not found");
  ASSERT_NE(title_row, 0);
  const Pane window = Capture();
  std::string shown;
  // A line break after each row keeps a search from matching across two rows.
  for (int y = title_row + 1; y <= title_row + 5; ++y) shown += RowText(window, y) + "\n";
  EXPECT_NE(shown.find("Saved.  tunelore will not find:"), std::string::npos) << shown;
  // The blanks on both sides make sure the path is shown whole, with nothing cut off or added.
  const std::size_t arj = shown.find(" \\TOOLZ\\ARJ.EXE "), lharc = shown.find(" C:\\LZH\\LHARC.EXE ");
  EXPECT_NE(arj, std::string::npos) << shown;
  EXPECT_NE(lharc, std::string::npos) << shown;
  // The names come in the order of the form's fields, ARJ before LHARC.
  EXPECT_LT(arj, lharc) << shown;
  EXPECT_EQ(shown.find("PKUNZIP"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("FBASES"), std::string::npos) << shown;
  const std::vector<std::uint8_t> saved = ConfigBytes({"\\TOOLS\\", "\\TOOLZ\\", "C:\\LZH\\", "\\BBS\\DATA\\"});
  // The window is still open here, since its Enter is sent below.
  EXPECT_EQ(ReadFile("TUNELORE.CFG"), saved) << "saved before the window is closed";

  Keys({"Enter"});
  ASSERT_EQ(WaitForExit(), 0);
  EXPECT_EQ(ReadFile("TUNELORE.CFG"), saved);
}

// An archiver path of 244 characters, 255 and more with the file's name: the window shows the
// path's end with the name whole, inside the screen.
TEST_F(SetupTmuxTest, TheMissingFilesWindowKeepsTheFileNameOfALongPath) {
  // One backslash and 27 pieces of nine characters make exactly 244, which still fits the slot's
  // one-byte length.
  std::string deep = "\\";
  while (deep.size() + 9 <= 244) deep += "ABCDEFGH\\";
  WriteFile("TUNELORE.CFG", ConfigBytes({"", deep, "", ""}));
  Start();
  ASSERT_TRUE(WaitForText(9, "Tunelore v1.0 for Renegade"));
  Keys({"Enter"});
  ASSERT_TRUE(WaitForText(10, "\\ABCDEFGH\\ABCDEFGH"));
  Keys({"F10"});
  const int title_row = WaitForRow("Not found");
  ASSERT_NE(title_row, 0);
  const Pane window = Capture();
  std::string shown;
  for (int y = title_row + 1; y <= title_row + 4; ++y) shown += RowText(window, y) + "\n";
  // The dots stand for the cut-off start, and the blank after ARJ.EXE shows that the name is
  // complete.
  const std::size_t start = shown.find(" ..."), end = shown.find("\\ABCDEFGH\\ARJ.EXE ");
  EXPECT_NE(start, std::string::npos) << shown;
  EXPECT_NE(end, std::string::npos) << shown;
  // Both matches have the same next line break exactly when they are on the same row.
  EXPECT_EQ(shown.find('\n', start), shown.find('\n', end)) << "on one row: " << shown;
  Keys({"Enter"});
  ASSERT_EQ(WaitForExit(), 0);
}

// A path longer than the field: 30 characters show, nothing can be typed past them, and the
// whole path is saved.
TEST_F(SetupTmuxTest, ALongPathShowsThirtyCharactersAndIsKeptWhole) {
  // One backslash, 26 letters, ten digits, AB and a backslash make 40 characters, ten more than
  // the field shows.
  const std::string k40 = "\\ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789AB\\";
  WriteFile("TUNELORE.CFG", ConfigBytes({"", "", "", k40}));
  Start();
  ASSERT_TRUE(WaitForText(9, "Tunelore v1.0 for Renegade"));
  Keys({"Enter"});
  ASSERT_TRUE(WaitForText(13, "RG Data Path"));
  const std::string row = RowText(Capture(), 13);
  const std::string shown = k40.substr(0, 30);
  // The blanks around the 30 characters show that a full field has no filler and that the text
  // does not run on into the window.
  EXPECT_NE(row.find(" " + shown + " "), std::string::npos) << row;
  EXPECT_EQ(row.find(k40.substr(0, 31)), std::string::npos) << row;
  Keys({"Tab", "Tab", "Tab", "End"});
  Keys({"-l", "xyz"});
  Keys({"Home"});
  Keys({"-l", "q"});
  // The q has replaced the backslash in the first column and xyz is nowhere, so the visible part
  // still ends in 012.
  ASSERT_TRUE(WaitForText(13, "QABCDEFGHIJKLMNOPQRSTUVWXYZ012 "));
  Keys({"F10"});
  ASSERT_NE(WaitForRow("Not found"), 0);
  Keys({"Enter"});
  ASSERT_EQ(WaitForExit(), 0);
  // The ten characters that were never visible must come back from the save too; just the first
  // one differs.
  std::string kept = k40;
  kept[0] = 'Q';  // Home, then q over the leading backslash
  EXPECT_EQ(ReadFile("TUNELORE.CFG"), ConfigBytes({"", "", "", kept}));
}

TEST_F(SetupTmuxTest, EverySignalThatEndsSetupLeavesTheTerminalAsItWas) {
  const struct {
    const char* keys;  // typed, or else the signal is sent
    int signal_number;
  } cases[] = {{"C-\\", SIGQUIT}, {nullptr, SIGINT}, {nullptr, SIGHUP}, {nullptr, SIGTERM}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.signal_number);
    Start();
    ASSERT_TRUE(WaitForText(9, "Tunelore v1.0 for Renegade"));
    Keys({"Enter"});
    ASSERT_TRUE(WaitForText(9, "PKUNZIP.EXE Path"));
    if (c.keys != nullptr) {
      Keys({c.keys});
    } else {
      const std::string pid = ReadText("pid");
      ASSERT_FALSE(pid.empty());
      ::kill(std::stoi(pid), c.signal_number);
    }
    // A shell reports a process ended by signal n as 128 + n: 131 for SIGQUIT, 130 for SIGINT, 129
    // for SIGHUP and 143 for SIGTERM. WaitForExit also compares the terminal's settings each time.
    EXPECT_EQ(WaitForExit(), 128 + c.signal_number);
  }
}

// Suspending needs a shell with job control, so this test uses StartShell and types the commands
// that write stty_before, stty_after and exit_code itself; WaitForExit relies on all three.
TEST_F(SetupTmuxTest, CtrlZHandsTheTerminalBackAndFgTakesItAgainWithTheEdits) {
  StartShell();
  ASSERT_NE(WaitForRow("$"), 0);
  Type("stty -g >stty_before");
  ASSERT_TRUE(WaitForFile("stty_before"));
  Type(SETUP_PROGRAM);
  ASSERT_TRUE(WaitForText(9, "Tunelore v1.0 for Renegade"));
  Keys({"Enter"});
  ASSERT_TRUE(WaitForText(9, "PKUNZIP.EXE Path"));
  Keys({"-l", "zz"});
  ASSERT_TRUE(WaitForText(9, "\\PKZIP\\ZZ▓"));

  Keys({"C-z"});
  ASSERT_TRUE(WaitForMouseModes("000")) << "mouse reporting still on while suspended";
  ASSERT_NE(WaitForRow("Stopped"), 0);
  Type("stty -g >stty_during");
  ASSERT_TRUE(WaitForFile("stty_during"));
  // The file exists from the moment the shell opens it, so stty gets a little time to write before
  // it is read.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(ReadText("stty_during"), ReadText("stty_before")) << "the terminal is still raw while suspended";

  Type("fg");
  ASSERT_TRUE(WaitForMouseModes("011"));
  ASSERT_TRUE(WaitFor([](const Pane& pane) {
    // Row 9 shows that the edits survived, row 1 that the whole screen was drawn and not just the
    // field.
    return RowText(pane, 9).find("\\PKZIP\\ZZ▓") != std::string::npos && RowText(pane, 1).starts_with("░░░░");
  })) << "the screen is not drawn again";
  Keys({"-l", "y"});
  ASSERT_TRUE(WaitForText(9, "\\PKZIP\\ZZY▓")) << "keys are not read raw again";
  Keys({"Escape"});
  // The shell's prompt at the top left of the cleared screen, then what it runs.
  ASSERT_TRUE(WaitForText(1, "$"));
  // The code is taken first on the line, because stty would replace $? with its own.
  Type("code=$?; stty -g >stty_after; echo $code >exit_code");
  ASSERT_EQ(WaitForExit(), 0);
}

// The shade character is several bytes long, so the string constructor that repeats a single char
// cannot build such a row.
std::string Repeated(const std::string& text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

TEST_F(SetupTmuxTest, AResizeDrawsWhatFitsAndAllOfItWhenItGrowsBack) {
  Start();
  ASSERT_TRUE(WaitForText(9, "Tunelore v1.0 for Renegade"));
  Keys({"Enter"});
  ASSERT_TRUE(WaitForText(9, "PKUNZIP.EXE Path"));
  Keys({"-l", "zz"});
  ASSERT_TRUE(WaitForText(9, "ZZ▓"));

  tmux_.Tmux({"resize-window", "-x", "60", "-y", "20"});
  ASSERT_TRUE(WaitFor([](const Pane& pane) {
    // The layout does not shrink: the corner stays at (10,5), and row 20 is still the form's
    // bottom border behind nine columns of pattern. What lies beyond column 60 or row 20 is left
    // out.
    return RowText(pane, 1) == Repeated("░", 60) && RowText(pane, 20).starts_with(Repeated("░", 9) + "└") &&
           CellAt(pane, 10, 5).ch == "┌" && RowText(pane, 9).find("ZZ▓") != std::string::npos;
  })) << "the smaller terminal is not drawn";

  tmux_.Tmux({"resize-window", "-x", "80", "-y", "25"});
  ASSERT_TRUE(WaitFor([](const Pane& pane) {
    // These three cells were all outside the 60x20 terminal, so they can be right only if setup
    // drew them again.
    return CellAt(pane, 70, 5).ch == "┐" && CellAt(pane, 70, 20).ch == "┘" && CellAt(pane, 80, 25).ch == "░" &&
           RowText(pane, 9).find("ZZ▓") != std::string::npos;
  })) << "what the smaller terminal left out is not back";
  Keys({"-l", "y"});
  ASSERT_TRUE(WaitForText(9, "ZZY▓"));
  Keys({"Escape"});
  ASSERT_EQ(WaitForExit(), 0);
}

TEST_F(SetupTmuxTest, TheShellGoesOnAtTheTopLeftOfAScreenClearedInItsOwnColours) {
  Start();
  ASSERT_TRUE(WaitForText(9, "Tunelore v1.0 for Renegade"));
  Keys({"Enter"});
  ASSERT_TRUE(WaitForText(9, "PKUNZIP.EXE Path"));
  Keys({"Escape"});
  // Start's shell prints PROMPT wherever the cursor is, so finding it at the start of row 1 shows
  // where setup left the cursor.
  ASSERT_TRUE(WaitForText(1, "PROMPT"));
  const Pane pane = Capture();
  EXPECT_EQ(RowText(pane, 1).substr(0, 6), "PROMPT");
  // PROMPT takes the first six columns of row 1; the rest of the screen must be blank in the
  // terminal's default background, given as -1.
  for (int y = 1; y <= 25; ++y)
    for (int x = y == 1 ? 7 : 1; x <= 80; ++x) {
      const support::PaneCell cell = CellAt(pane, x, y);
      ASSERT_EQ(cell.ch, " ") << x << "," << y;
      ASSERT_EQ(cell.bg, -1) << x << "," << y;
    }
  // This comes last because WaitForExit kills the session, and the pane could not be captured
  // after it.
  ASSERT_EQ(WaitForExit(), 0);
}

TEST_F(SetupTmuxTest, TheFormWindowMovesWithCtrlF5AndWithADragOnItsTopBorder) {
  Start();
  ASSERT_TRUE(WaitForText(9, "Tunelore v1.0 for Renegade"));
  Keys({"Enter"});
  ASSERT_TRUE(WaitForText(9, "PKUNZIP.EXE Path"));
  Keys({"C-F5"});
  Keys({"Right", "Right", "Right", "Down", "Down", "Enter"});
  ASSERT_TRUE(WaitFor([](const Pane& pane) {
    // Three columns right and two rows down take the corners from (10,5) and (70,20) to (13,7) and
    // (73,22), the label from (16,9) to (19,11) and the field from column 33 to 36.
    return CellAt(pane, 13, 7).ch == "┌" && CellAt(pane, 73, 22).ch == "┘" && CellAt(pane, 19, 11).ch == "P" &&
           CellAt(pane, 36, 11).ch == "\\";
  })) << "the window is not at its new place";
  const Pane moved = Capture();
  EXPECT_EQ(CellAt(moved, 10, 5).ch, "░") << "what the window covered is back";
  EXPECT_EQ(CellAt(moved, 10, 5).fg, 15);
  EXPECT_EQ(CellAt(moved, 71, 6).ch, "░") << "the old shadow is gone";
  // White is the pattern's plain colour and 7 its shadowed one, so the same character tells by
  // colour whether a shadow lies on it.
  EXPECT_EQ(CellAt(moved, 71, 6).fg, 15);
  EXPECT_EQ(CellAt(moved, 74, 8).ch, "░");
  EXPECT_EQ(CellAt(moved, 74, 8).fg, 7) << "the shadow moved with it";
  Keys({"-l", "q"});
  ASSERT_TRUE(WaitForText(11, "\\PKZIP\\Q▓")) << "the form runs on in the moved window";

  // Held on the top border at column 30 and let go five columns left and one row up.
  tmux_.SendBytes("\x1b[<0;30;7M\x1b[<32;27;7M\x1b[<32;25;6M\x1b[<0;25;6m");
  ASSERT_TRUE(WaitFor([](const Pane& pane) {
    return CellAt(pane, 8, 6).ch == "┌" && CellAt(pane, 14, 10).ch == "P" && CellAt(pane, 38, 10).ch == "Q";
  })) << "the drag did not move the window";
  const Pane dragged = Capture();
  // The window reached column 73 before the drag; now its border is at 68 and its shadow ends at
  // 70, so column 72 is bare pattern again.
  EXPECT_EQ(CellAt(dragged, 72, 10).ch, "░") << "what the window covered at its last place is back";
  EXPECT_EQ(CellAt(dragged, 72, 10).fg, 15);
  Keys({"Escape"});
  ASSERT_EQ(WaitForExit(), 0);
}

// A file cut short is offered whole: Esc leaves it as it is, OK writes the record.
TEST_F(SetupTmuxTest, AShortFileIsOfferedWholeAndLeftAloneOnEsc) {
  std::vector<std::uint8_t> short_file(100, 'x');
  short_file[0] = 4;  // "\TL\" is whole within the 100 bytes
  std::copy_n("\\TL\\", 4, short_file.begin() + 1);
  WriteFile("TUNELORE.CFG", short_file);
  Start();
  ASSERT_TRUE(WaitForText(9, "Tunelore v1.0 for Renegade"));
  Keys({"Enter"});
  ASSERT_TRUE(WaitFor([](const Pane& pane) {
    std::string all;
    for (int y = 1; y <= 25; ++y) all += RowText(pane, y);
    return all.find("TUNELORE.CFG holds 100 of its 1,024 bytes.") != std::string::npos;
  })) << "no word of the file cut short";
  Keys({"Enter"});
  ASSERT_TRUE(WaitForText(9, "\\TL\\"));
  Keys({"Escape"});
  ASSERT_EQ(WaitForExit(), 0);
  EXPECT_EQ(ReadFile("TUNELORE.CFG"), short_file);
}

// A dumb terminal moves no cursor: setup says so in one line and touches no file.
TEST_F(SetupTmuxTest, ADumbTerminalIsRefusedBeforeAnyFileIsTouched) {
  Start(80, 25, "TERM=dumb");
  ASSERT_EQ(WaitForExit(), 1);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "TUNELORE.CFG"));
  EXPECT_EQ(ReadText("errors"), "tunelore-setup: TERM=dumb draws no form; --show and --set need no terminal\n");
}

TEST_F(SetupTmuxTest, ATerminalSmallerThan80x25IsRefusedBeforeAnyFileIsTouched) {
  Start(79, 25);
  ASSERT_EQ(WaitForExit(), 1);
  // Normally the file is created before the first screen appears, so its absence shows that the
  // size is checked earlier still.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "TUNELORE.CFG"));
  const std::string message = ReadText("errors");
  EXPECT_NE(message.find("80x25"), std::string::npos) << message;
  // One line break means one line of message, with nothing else in the error output.
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1);
}

// This test stands outside the fixture because it needs no tmux, so it also runs where the others
// are skipped.
TEST(SetupProcessTest, WithoutATerminalSetupSaysSoAndTouchesNoFile) {
  support::TempFolder folder;
  const support::ProgramRun run = support::RunProgram(SETUP_PROGRAM, {}, {.cwd = folder.path()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("terminal"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  EXPECT_FALSE(folder.Exists("TUNELORE.CFG"));
}

}  // namespace
}  // namespace setup_test
