// The plain backend as a log sees it: written to a file through a file descriptor.

#include "crt/plain_display.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "crt/memory_display.h"
#include "host/manual_clock.h"
#include "support/temp_folder.h"

namespace {

// Each test writes through a crt::Console into a plain display whose sink is a descriptor on a
// temporary log file, then reads that file back by path. The display holds its output, so a test
// must destroy it or call Flush before the whole text can be expected in the log. The descriptor
// stays open until TearDown, after the displays made in the test body are gone.
class PlainDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_ / "log.txt";
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override {
    if (fd_ >= 0) ::close(fd_);
  }
  std::string Log() const { return support::ReadFile(path_); }

  support::TempFolder dir_;
  std::filesystem::path path_;
  int fd_ = -1;
  host::ManualClock clock_;
};

TEST_F(PlainDisplayTest, WritesPlainLinesWithoutEscapes) {
  {
    // Nothing in this block flushes, so the end of its scope is what brings the remaining text
    // into the file before Log() reads it.
    crt::PlainDisplay display(crt::FileDescriptorSink(fd_));
    crt::Console console(display, clock_);
    console.SetTextColor(9);
    console.WriteLn("Usage: first line");
    console.WriteLn();
    console.SetTextColor(188);
    console.Write("bell\x07 and\r\n");
    console.SetWindow(1, 1, 79, 25);  // a line with text ends, an empty one does not repeat
    console.ClearWindow();
    console.SetTextBackground(1);
    console.SetWindow(1, 1, 79, 1);
    console.ClearWindow();
    console.Write(" Now processing SONG.MOD");
    console.SetWindow(1, 2, 79, 24);
    console.WriteLn("Cannot process");
    console.Write(std::string(79, 'w') + "rap");  // past the window's edge: still one line
    console.Pause(1000);
    console.Beep();
  }
  EXPECT_EQ(Log(),
            "Usage: first line\n"
            "\n"
            "bell and\n"
            " Now processing SONG.MOD\n"
            "Cannot process\n" +
                std::string(79, 'w') + "rap");
  EXPECT_TRUE(clock_.waits.empty()) << "a log does not wait";
}

TEST_F(PlainDisplayTest, ScreenBytesBecomeUtf8) {
  {
    crt::PlainDisplay display(crt::FileDescriptorSink(fd_));
    crt::Console console(display, clock_);
    console.WriteLn(std::string_view("\x01 \xC4\xC4 \x82t\xE9", 8));
  }
  EXPECT_EQ(Log(), "☺ ── étΘ\n");
}

TEST_F(PlainDisplayTest, NothingIsWrittenUntilDrawnOrABlockIsFull) {
  crt::PlainDisplay display(crt::FileDescriptorSink(fd_));
  crt::Console console(display, clock_);
  console.WriteLn("held");
  EXPECT_EQ(Log(), "");
  for (int i = 0; i < 1000; ++i) console.WriteLn("a longer line of the log");
  // No flush has happened yet: these bytes arrived because full blocks were written along the way.
  EXPECT_GT(Log().size(), 4000u);
  console.Flush();
  // "held" and its newline are 5 bytes, and each longer line is 24 characters and a newline, 25005
  // bytes in all.
  EXPECT_EQ(Log().size(), 5u + 1000u * 25u);
}

}  // namespace
