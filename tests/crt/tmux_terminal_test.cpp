// The host console on a real terminal: the screen demo runs in a private tmux server at 80x25
// and the pane is read back, characters and colours, after the program has ended.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace {

using support::Pane;
using support::PaneRow;
using support::TextOf;

class TmuxTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!support::TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  }

  // Runs the demo in a fresh 80x25 pane after a line the "shell" wrote, then prints DONE and
  // the demo's exit status.
  void StartDemo(const std::string& args) {
    tmux_.Start(std::string("echo PROMPT; ") + CRT_SCREEN_DEMO + " " + args + "; printf \"DONE $?\"; sleep 60");
  }

  // The pane with some lines of history above it, once DONE shows (or after twenty seconds).
  Pane CaptureWhenDone() {
    return tmux_.WaitFor(
        [](const Pane& pane) {
          return std::any_of(pane.begin(), pane.end(),
                             [](const PaneRow& row) { return TextOf(row).find("DONE") != std::string::npos; });
        },
        5);
  }

  // The drawn screen left in the pane, from its status line on, and what the shell wrote below
  // it (after a signal) or where the console's cursor was (after a normal end).
  void ExpectDemoScreenThen(const Pane& lines, const std::string& below, bool at_cursor = false) {
    std::size_t status = 0;
    while (status < lines.size() && TextOf(lines[status]).find("Now processing") == std::string::npos) {
      ++status;
    }
    ASSERT_LT(status + (at_cursor ? 24 : 25), lines.size()) << "status line not found or screen cut short";
    const PaneRow& bar = lines[status];
    ASSERT_EQ(bar.size(), 80u);
    EXPECT_EQ(TextOf(bar).substr(0, 24), " Now processing SONG.MOD");
    EXPECT_EQ(bar[1].fg, 15);
    EXPECT_EQ(bar[1].bg, 4);  // blue
    EXPECT_EQ(bar[17].fg, 14);
    EXPECT_EQ(bar[78].bg, 4);
    EXPECT_EQ(bar[79].bg, 0) << "column 80 is not part of the window";

    EXPECT_EQ(TextOf(lines[status + 1]).substr(0, 10), "Plain grey");
    EXPECT_EQ(lines[status + 1][0].fg, 7);
    const PaneRow& blink = lines[status + 2];
    EXPECT_EQ(TextOf(blink).substr(0, 12), "Blinking red");
    EXPECT_EQ(blink[0].fg, 9);
    EXPECT_TRUE(blink[0].blink);
    EXPECT_FALSE(blink[12].blink);
    EXPECT_EQ(TextOf(lines[status + 3]).substr(0, 17), "☺♥░█⌂ß");
    EXPECT_EQ(lines[status + 3][0].fg, 11);  // yellow
    const PaneRow& brown = lines[status + 4];
    EXPECT_EQ(TextOf(brown).substr(0, 14), "Green on brown");
    EXPECT_EQ(brown[0].fg, 2);
    EXPECT_EQ(brown[0].bg, 3);
    if (at_cursor) {
      ASSERT_GE(brown.size(), 14 + below.size());
      EXPECT_EQ(TextOf(brown).substr(14, below.size()), below);
      EXPECT_EQ(brown[14].fg, -1) << "in the terminal's own colours";
      EXPECT_EQ(brown[14].bg, -1);
      EXPECT_EQ(TextOf(lines[status + 5]).find_first_not_of(' '), std::string::npos);
      return;
    }

    // The last screen row, then the shell's output below it (a shell may first report the
    // signal), in the terminal's own colours.
    EXPECT_EQ(lines[status + 24].size(), 80u);
    const PaneRow& shell = lines[status + 25];
    ASSERT_FALSE(shell.empty());
    EXPECT_EQ(shell[0].fg, -1);
    EXPECT_EQ(shell[0].bg, -1);
    bool found = false;
    for (std::size_t i = status + 25; i < lines.size(); ++i) {
      found = found || TextOf(lines[i]).rfind(below, 0) == 0;
    }
    EXPECT_TRUE(found) << below;
  }

  support::TempFolder folder_;
  support::TmuxSession tmux_{"crt-test"};
};

TEST_F(TmuxTerminalTest, TextBeforeTheScreenIsTakenComesBelowTheShellsLines) {
  StartDemo("stream");
  const Pane lines = CaptureWhenDone();
  std::size_t first = 0;
  while (first < lines.size() && TextOf(lines[first]).rfind("PROMPT", 0) != 0) ++first;
  ASSERT_LT(first + 3, lines.size()) << "no PROMPT line";
  EXPECT_EQ(TextOf(lines[first + 1]).substr(0, 10), "Usage line");
  EXPECT_EQ(lines[first + 1][0].fg, 12);  // light blue (9) is ANSI bright blue
  EXPECT_EQ(lines[first + 1][0].bg, 0);
  const PaneRow& second = lines[first + 2];
  EXPECT_EQ(TextOf(second).substr(0, 11), "Second line");
  EXPECT_EQ(second[0].fg, 9);   // light red
  EXPECT_EQ(second[7].fg, 14);  // light cyan
  EXPECT_EQ(TextOf(lines[first + 3]).substr(0, 6), "DONE 0");
}

TEST_F(TmuxTerminalTest, TheDrawnScreenStaysAfterExitWithTheShellAtTheConsolesCursor) {
  StartDemo("screen");
  ExpectDemoScreenThen(CaptureWhenDone(), "DONE 0", true);
}

TEST_F(TmuxTerminalTest, ATerminationSignalLeavesTheScreenAndASaneTerminal) {
  const std::filesystem::path pid_file = folder_ / "demo.pid";
  StartDemo("hold " + support::ShellWord(pid_file.string()));
  std::string pid_text;
  for (int attempt = 0; attempt < 100 && !pid_text.ends_with('\n'); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(pid_file);
    pid_text.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_TRUE(pid_text.ends_with('\n')) << "the demo did not start";
  ASSERT_EQ(::kill(std::stoi(pid_text), SIGTERM), 0);
  ExpectDemoScreenThen(CaptureWhenDone(), "DONE 143");  // 128 + SIGTERM: the signal took its course
}

}  // namespace
