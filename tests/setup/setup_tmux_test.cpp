// setup in a real terminal: a private tmux server at 80x25 drives the program with send-keys,
// mouse clicks as raw SGR reports, and reads the pane back with its colours.

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "setup_fixture.h"

namespace setup_test {
namespace {

std::string Shell(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  int result = ::pclose(pipe);
  if (status != nullptr) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return out;
}

// One pane cell: its character as UTF-8 and its colours as ANSI numbers 0 to 15 (-1: default).
struct PaneCell {
  std::string ch;
  int fg = -1, bg = -1;
};
using Pane = std::vector<std::vector<PaneCell>>;  // rows from 0

// Reads `capture-pane -p -e` output; the colours set by SGR carry over from cell to cell.
Pane ParsePane(const std::string& text) {
  Pane pane(1);
  PaneCell pen;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      pane.emplace_back();
      ++i;
    } else if (text.compare(i, 2, "\x1b[") == 0) {
      std::size_t end = text.find('m', i);
      std::string params = text.substr(i + 2, end - i - 2) + ";";
      for (std::size_t p = 0, q; (q = params.find(';', p)) != std::string::npos; p = q + 1) {
        int v = q > p ? std::stoi(params.substr(p, q - p)) : 0;
        if (v == 0) pen = PaneCell{};
        else if (v >= 30 && v <= 37) pen.fg = v - 30;
        else if (v >= 90 && v <= 97) pen.fg = v - 90 + 8;
        else if (v >= 40 && v <= 47) pen.bg = v - 40;
        else if (v >= 100 && v <= 107) pen.bg = v - 100 + 8;
        else if (v == 39) pen.fg = -1;
        else if (v == 49) pen.bg = -1;
      }
      i = end + 1;
    } else {
      auto lead = static_cast<unsigned char>(text[i]);
      std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      PaneCell cell = pen;
      cell.ch = text.substr(i, length);
      pane.back().push_back(cell);
      i += length;
    }
  }
  return pane;
}

std::string PaneRow(const Pane& pane, int y) {
  std::string row;
  if (y - 1 < static_cast<int>(pane.size()))
    for (const PaneCell& cell : pane[y - 1]) row += cell.ch;
  return row;
}

std::optional<PaneCell> PaneAt(const Pane& pane, int x, int y) {
  if (y - 1 >= static_cast<int>(pane.size()) || x - 1 >= static_cast<int>(pane[y - 1].size())) return std::nullopt;
  return pane[y - 1][x - 1];
}

// ANSI white (15) is the label colour of the focused field; unfocused labels are yellow (11).
bool LabelFocused(const Pane& pane, int x, int y) {
  auto cell = PaneAt(pane, x, y);
  return cell && cell->fg == 15 && cell->bg == 4;
}

// The SGR report of a left button press at a screen cell, as bytes for `send-keys -H`.
std::string ClickBytes(int x, int y) {
  std::string report = "\x1b[<0;" + std::to_string(x) + ";" + std::to_string(y) + "M";
  std::string hex;
  char byte[4];
  for (unsigned char c : report) {
    std::snprintf(byte, sizeof byte, "%02x ", c);
    hex += byte;
  }
  return hex;
}

class SetupTmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    Shell("command -v tmux >/dev/null 2>&1", &status);
    if (status != 0) GTEST_SKIP() << "tmux is not installed";
    server_ = "setup-test-" + std::to_string(::getpid());
    char name[] = "/tmp/setup-tmux-XXXXXX";
    folder_ = ::mkdtemp(name);
  }
  void TearDown() override {
    if (server_.empty()) return;
    Tmux("kill-server");
    if (!socket_.empty()) std::filesystem::remove(socket_);
    std::filesystem::remove_all(folder_);
  }

  std::string Tmux(const std::string& args) {
    return Shell("tmux -L " + server_ + " -f /dev/null " + args + " 2>/dev/null");
  }
  void Keys(const std::string& args) { Tmux("send-keys " + args); }

  // Starts setup in the folder through a shell that keeps, in files there, setup's process id,
  // its error output and exit code, and the terminal's settings before and after it.
  void Start(int columns = 80, int rows = 25) {
    std::filesystem::remove(folder_ / "exit_code");
    const std::string run = std::string("stty -g >stty_before; sh -c \"echo \\$\\$ >pid; exec ") + SETUP_PROGRAM +
                            "\" 2>errors; code=$?; stty -g >stty_after; echo $code >exit_code; sleep 60";
    Tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) + " -c " +
         folder_.string() + " '" + run + "'");
    if (socket_.empty()) {
      socket_ = Tmux("display-message -p '#{socket_path}'");
      while (!socket_.empty() && socket_.back() == '\n') socket_.pop_back();
    }
  }

  // Whether the program in the pane has asked for mouse reports (modes 1000 and 1006).
  std::string MouseModes() { return Tmux("display-message -p '#{mouse_standard_flag}#{mouse_sgr_flag}'"); }

  Pane Capture() { return ParsePane(Tmux("capture-pane -p -e -N")); }

  // Waits up to twenty seconds (a loaded machine) for the pane to show what the test expects.
  bool WaitFor(const std::function<bool(const Pane&)>& shown) {
    for (int attempt = 0; attempt < 400; ++attempt) {
      if (shown(Capture())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool WaitForText(int y, const std::string& text) {
    return WaitFor([&](const Pane& pane) { return PaneRow(pane, y).find(text) != std::string::npos; });
  }

  // The exit code once the program has ended; the terminal must be as it was before.
  int WaitForExit() {
    for (int attempt = 0; attempt < 400; ++attempt) {
      std::ifstream in(folder_ / "exit_code");
      int code;
      if (in >> code) {
        EXPECT_EQ(ReadText("stty_after"), ReadText("stty_before")) << "the terminal's mode is not restored";
        EXPECT_EQ(MouseModes(), "00\n") << "mouse reporting is still on";
        Tmux("kill-session");
        return code;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
  }

  std::vector<std::uint8_t> ReadFile(const std::string& name) const {
    std::ifstream in(folder_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string ReadText(const std::string& name) const {
    std::vector<std::uint8_t> bytes = ReadFile(name);
    return std::string(bytes.begin(), bytes.end());
  }
  void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(folder_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  std::string server_, socket_;
  std::filesystem::path folder_;
};

TEST_F(SetupTmuxTest, EditsWithKeysAndClicksAndSavesOnOk) {
  Start();
  ASSERT_TRUE(WaitForText(9, "Tunelore v1.0 for Renegade")) << "no about box";
  EXPECT_EQ(ReadFile("TUNELORE.CFG"), ConfigBytes(kDefaultTexts)) << "created before the screen is shown";
  Pane first = Capture();
  EXPECT_EQ(PaneRow(first, 1).substr(0, 6), "░░");
  EXPECT_EQ(PaneAt(first, 10, 5)->ch, "┌");
  EXPECT_EQ(PaneAt(first, 13, 5)->ch, "■");
  EXPECT_EQ(PaneAt(first, 13, 5)->fg, 6);  // cyan on blue
  EXPECT_EQ(PaneAt(first, 13, 5)->bg, 4);
  EXPECT_EQ(PaneAt(first, 16, 7)->bg, 5);  // the about box in magenta
  EXPECT_EQ(MouseModes(), "11\n");

  Keys("Enter");
  ASSERT_TRUE(WaitForText(9, "PKUNZIP.EXE Path"));
  Keys("M-d");
  Keys("-l 'c:\\tools\\'");
  ASSERT_TRUE(WaitForText(9, "C:\\TOOLS\\▓"));
  Keys("Tab");
  ASSERT_TRUE(WaitFor([](const Pane& pane) { return LabelFocused(pane, 20, 10); })) << "Tab to ArjField";
  Keys("BTab");
  ASSERT_TRUE(WaitFor([](const Pane& pane) { return LabelFocused(pane, 16, 9) && !LabelFocused(pane, 20, 10); }))
      << "Shift+Tab back to PkunzipField";
  Keys("-H " + ClickBytes(40, 13));
  ASSERT_TRUE(WaitFor([](const Pane& pane) { return LabelFocused(pane, 20, 13); })) << "click on DataField";
  Keys("M-d");
  Keys("-l 'd:\\bbs\\data'");
  ASSERT_TRUE(WaitForText(13, "D:\\BBS\\DATA▓"));
  Keys("-H " + ClickBytes(27, 17));
  ASSERT_EQ(WaitForExit(), 0);
  EXPECT_EQ(ReadFile("TUNELORE.CFG"),
            WithTexts(ConfigBytes(kDefaultTexts), {"C:\\TOOLS\\", "\\ARJ\\", "\\LZH\\", "D:\\BBS\\DATA\\"}));
}

TEST_F(SetupTmuxTest, F10SavesAndEscLeavesTheFileAsItWas) {
  WriteFile("TUNELORE.CFG", ConfigBytes({"\\pkzip", "", "", "\\bbs\\"}));
  Start();
  ASSERT_TRUE(WaitForText(9, "Tunelore v1.0 for Renegade"));
  Keys("Enter");
  ASSERT_TRUE(WaitForText(9, "\\PKZIP\\▓"));
  Keys("Tab");
  Keys("-l 'e:\\arj'");
  ASSERT_TRUE(WaitForText(10, "E:\\ARJ▓"));
  Keys("F10");
  ASSERT_EQ(WaitForExit(), 0);
  const std::vector<std::uint8_t> saved = ConfigBytes({"\\PKZIP\\", "E:\\ARJ\\", "", "\\BBS\\"});
  EXPECT_EQ(ReadFile("TUNELORE.CFG"), saved);

  Start();
  ASSERT_TRUE(WaitForText(9, "Tunelore v1.0 for Renegade"));
  Keys("Enter");
  ASSERT_TRUE(WaitForText(9, "PKUNZIP.EXE Path"));
  Keys("-l zzz");
  ASSERT_TRUE(WaitForText(9, "\\PKZIP\\ZZZ"));
  Keys("Escape");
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
  Keys("Enter");
  ASSERT_TRUE(WaitForText(9, "\\PKZIP\\▓"));
  Keys("-l zz");
  ASSERT_TRUE(WaitForText(9, "\\PKZIP\\ZZ▓"));
  for (const char* keys : {"F2", "F3", "F4", "M-1", "M-9", "M-Enter", "S-F2", "C-F3", "M-F4", "F12"}) Keys(keys);
  Keys("-l y");
  ASSERT_TRUE(WaitForText(9, "\\PKZIP\\ZZY▓")) << "the form ended or took a key as a letter";
  EXPECT_TRUE(LabelFocused(Capture(), 16, 9)) << "the focus moved";
  EXPECT_EQ(ReadFile("TUNELORE.CFG"), before);
  Keys("Escape");
  ASSERT_EQ(WaitForExit(), 0);
  EXPECT_EQ(ReadFile("TUNELORE.CFG"), before);
}

TEST_F(SetupTmuxTest, ASignalLeavesTheTerminalAsItWas) {
  Start();
  ASSERT_TRUE(WaitForText(9, "Tunelore v1.0 for Renegade"));
  const std::string pid = ReadText("pid");
  ASSERT_FALSE(pid.empty());
  ::kill(std::stoi(pid), SIGTERM);
  EXPECT_EQ(WaitForExit(), 128 + SIGTERM);
}

TEST_F(SetupTmuxTest, AShortFileStopsWithTheErrorAndIsLeftAlone) {
  const std::vector<std::uint8_t> short_file(100, 'x');
  WriteFile("TUNELORE.CFG", short_file);
  Start();
  ASSERT_EQ(WaitForExit(), 100);
  EXPECT_EQ(ReadFile("TUNELORE.CFG"), short_file);
  const std::string report = ReadText("errors");
  EXPECT_NE(report.find("100"), std::string::npos) << report;
  EXPECT_NE(report.find("TUNELORE.CFG"), std::string::npos) << report;
}

TEST_F(SetupTmuxTest, ATerminalSmallerThan80x25IsRefusedBeforeAnyFileIsTouched) {
  Start(79, 25);
  ASSERT_EQ(WaitForExit(), 1);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "TUNELORE.CFG"));
  const std::string message = ReadText("errors");
  EXPECT_NE(message.find("80x25"), std::string::npos) << message;
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1);
}

TEST(SetupProcessTest, WithoutATerminalSetupSaysSoAndTouchesNoFile) {
  char name[] = "/tmp/setup-process-XXXXXX";
  std::filesystem::path folder = ::mkdtemp(name);
  int status = 0;
  std::string errors =
      Shell("cd " + folder.string() + " && " + SETUP_PROGRAM + " </dev/null 2>&1 >/dev/null", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(errors.find("terminal"), std::string::npos) << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
  EXPECT_FALSE(std::filesystem::exists(folder / "TUNELORE.CFG"));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace setup_test
