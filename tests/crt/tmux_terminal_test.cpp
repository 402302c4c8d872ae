// The host console on a real terminal: the screen demo runs in a private tmux server at 80x25
// and the pane is read back, characters and colours, after the program has ended.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// A cell as the pane shows it, colours as ANSI numbers 0 to 15 (-1 for the terminal's default).
struct PaneCell {
  std::string ch;  // UTF-8 of one character
  int fg = -1;
  int bg = -1;
  bool blink = false;
};
using PaneLine = std::vector<PaneCell>;

int RunShell(const std::string& command, std::string* out = nullptr) {
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    if (out != nullptr) out->append(buffer.data(), n);
  }
  const int status = ::pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads one line of `capture-pane -e` output: SGR sequences and UTF-8 characters. tmux sends
// only changes, so the pen carries over from the line before.
PaneLine ParseLine(const std::string& text, PaneCell& pen) {
  PaneLine line;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      const std::size_t end = text.find('m', i);
      std::vector<int> params;
      std::size_t p = i + 2;
      while (p <= end) {
        const std::size_t stop = text.find_first_of(";m", p);
        params.push_back(stop > p ? std::stoi(text.substr(p, stop - p)) : 0);
        p = stop + 1;
      }
      for (std::size_t k = 0; k < params.size(); ++k) {
        const int v = params[k];
        if (v == 0) pen = PaneCell{};
        else if (v == 5) pen.blink = true;
        else if (v == 25) pen.blink = false;
        else if (v >= 30 && v <= 37) pen.fg = v - 30;
        else if (v == 39) pen.fg = -1;
        else if (v >= 40 && v <= 47) pen.bg = v - 40;
        else if (v == 49) pen.bg = -1;
        else if (v >= 90 && v <= 97) pen.fg = v - 90 + 8;
        else if ((v == 38 || v == 48) && k + 2 < params.size() && params[k + 1] == 5) {
          (v == 38 ? pen.fg : pen.bg) = params[k + 2];
          k += 2;
        }
      }
      i = end + 1;
      continue;
    }
    std::size_t len = 1;
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xF0) len = 4;
    else if (lead >= 0xE0) len = 3;
    else if (lead >= 0xC0) len = 2;
    PaneCell cell = pen;
    cell.ch = text.substr(i, len);
    line.push_back(cell);
    i += len;
  }
  return line;
}

std::string Text(const PaneLine& line) {
  std::string text;
  for (const PaneCell& cell : line) text += cell.ch;
  return text;
}

class TmuxTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RunShell("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    server_ = "crt-test-" + std::to_string(::getpid());
  }
  void TearDown() override {
    if (server_.empty()) return;
    RunShell("tmux -L " + server_ + " kill-server >/dev/null 2>&1");
    // tmux leaves its socket behind.
    if (!socket_path_.empty()) std::filesystem::remove(socket_path_);
  }

  // Runs the demo in a fresh 80x25 pane after a line the "shell" wrote, then prints DONE and
  // the demo's exit status.
  void StartDemo(const std::string& args) {
    const std::string shell = std::string("echo PROMPT; ") + CRT_SCREEN_DEMO + " " + args +
                              "; printf \\\"DONE \\$?\\\"; sleep 60";
    ASSERT_EQ(RunShell("tmux -L " + server_ + " -f /dev/null new-session -d -x 80 -y 25 \"" +
                       shell + "\""),
              0);
    RunShell("tmux -L " + server_ + " display-message -p '#{socket_path}'", &socket_path_);
    while (!socket_path_.empty() && socket_path_.back() == '\n') socket_path_.pop_back();
  }

  // The pane with some lines of history above it, once DONE shows (or after five seconds).
  std::vector<PaneLine> CaptureWhenDone() {
    std::string capture;
    for (int attempt = 0; attempt < 100; ++attempt) {
      capture.clear();
      RunShell("tmux -L " + server_ + " capture-pane -p -e -N -S -5", &capture);
      if (capture.find("DONE") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<PaneLine> lines;
    PaneCell pen;
    std::size_t start = 0;
    while (start < capture.size()) {
      std::size_t end = capture.find('\n', start);
      if (end == std::string::npos) end = capture.size();
      lines.push_back(ParseLine(capture.substr(start, end - start), pen));
      start = end + 1;
    }
    return lines;
  }

  // The drawn screen left in the pane, from its status line on, and what the shell wrote below.
  void ExpectDemoScreenThen(const std::vector<PaneLine>& lines, const std::string& below) {
    std::size_t status = 0;
    while (status < lines.size() && Text(lines[status]).find("Now processing") == std::string::npos) {
      ++status;
    }
    ASSERT_LT(status + 25, lines.size()) << "status line not found or screen cut short";
    const PaneLine& bar = lines[status];
    ASSERT_EQ(bar.size(), 80u);
    EXPECT_EQ(Text(bar).substr(0, 24), " Now processing SONG.MOD");
    EXPECT_EQ(bar[1].fg, 15);
    EXPECT_EQ(bar[1].bg, 4);  // blue
    EXPECT_EQ(bar[17].fg, 14);
    EXPECT_EQ(bar[78].bg, 4);
    EXPECT_EQ(bar[79].bg, 0) << "column 80 is not part of the window";

    EXPECT_EQ(Text(lines[status + 1]).substr(0, 10), "Plain grey");
    EXPECT_EQ(lines[status + 1][0].fg, 7);
    const PaneLine& blink = lines[status + 2];
    EXPECT_EQ(Text(blink).substr(0, 12), "Blinking red");
    EXPECT_EQ(blink[0].fg, 9);
    EXPECT_TRUE(blink[0].blink);
    EXPECT_FALSE(blink[12].blink);
    EXPECT_EQ(Text(lines[status + 3]).substr(0, 17), "☺♥░█⌂ß");
    EXPECT_EQ(lines[status + 3][0].fg, 11);  // yellow
    const PaneLine& brown = lines[status + 4];
    EXPECT_EQ(Text(brown).substr(0, 14), "Green on brown");
    EXPECT_EQ(brown[0].fg, 2);
    EXPECT_EQ(brown[0].bg, 3);

    // The last screen row, then the shell's output below it (a shell may first report the
    // signal), in the terminal's own colours.
    EXPECT_EQ(lines[status + 24].size(), 80u);
    const PaneLine& shell = lines[status + 25];
    ASSERT_FALSE(shell.empty());
    EXPECT_EQ(shell[0].fg, -1);
    EXPECT_EQ(shell[0].bg, -1);
    bool found = false;
    for (std::size_t i = status + 25; i < lines.size(); ++i) {
      found = found || Text(lines[i]).rfind(below, 0) == 0;
    }
    EXPECT_TRUE(found) << below;
  }

  std::string server_;
  std::string socket_path_;
};

TEST_F(TmuxTerminalTest, TextBeforeTheScreenIsTakenComesBelowTheShellsLines) {
  StartDemo("stream");
  const std::vector<PaneLine> lines = CaptureWhenDone();
  std::size_t first = 0;
  while (first < lines.size() && Text(lines[first]).rfind("PROMPT", 0) != 0) ++first;
  ASSERT_LT(first + 3, lines.size()) << "no PROMPT line";
  EXPECT_EQ(Text(lines[first + 1]).substr(0, 10), "Usage line");
  EXPECT_EQ(lines[first + 1][0].fg, 12);  // light blue (9) is ANSI bright blue
  EXPECT_EQ(lines[first + 1][0].bg, 0);
  const PaneLine& second = lines[first + 2];
  EXPECT_EQ(Text(second).substr(0, 11), "Second line");
  EXPECT_EQ(second[0].fg, 9);   // light red
  EXPECT_EQ(second[7].fg, 14);  // light cyan
  EXPECT_EQ(Text(lines[first + 3]).substr(0, 6), "DONE 0");
}

TEST_F(TmuxTerminalTest, TheDrawnScreenStaysAfterExitWithTheShellBelowIt) {
  StartDemo("screen");
  ExpectDemoScreenThen(CaptureWhenDone(), "DONE 0");
}

TEST_F(TmuxTerminalTest, ATerminationSignalLeavesTheScreenAndASaneTerminal) {
  const std::filesystem::path pid_file =
      std::filesystem::temp_directory_path() / (server_ + ".pid");
  std::filesystem::remove(pid_file);
  StartDemo("hold " + pid_file.string());
  std::string pid_text;
  for (int attempt = 0; attempt < 100 && !pid_text.ends_with('\n'); ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(pid_file);
    pid_text.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::remove(pid_file);
  ASSERT_TRUE(pid_text.ends_with('\n')) << "the demo did not start";
  ASSERT_EQ(::kill(std::stoi(pid_text), SIGTERM), 0);
  ExpectDemoScreenThen(CaptureWhenDone(), "DONE 143");  // 128 + SIGTERM: the signal took its course
}

}  // namespace
