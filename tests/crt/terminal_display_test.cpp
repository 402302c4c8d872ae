// The terminal backend's bytes for small screens: the stream before the screen is taken, the
// colour mapping, the glyphs, and drawing only what changed.

#include "crt/terminal_display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "crt/memory_display.h"

namespace {

using crt::Cell;
using namespace std::chrono_literals;

class TerminalDisplayTest : public ::testing::Test {
 protected:
  // Never due by time, so only the test's own flushes draw (the first Write may still draw).
  explicit TerminalDisplayTest(std::chrono::milliseconds interval = std::chrono::hours(1))
      : display_([this](std::string_view bytes) { Sent(bytes); }, interval) {}

  void Sent(std::string_view bytes) {
    out_ += bytes;
    ++sends_;
  }
  // What was sent since the last call.
  std::string Take() { return std::exchange(out_, {}); }

  std::string out_;
  int sends_ = 0;
  crt::TerminalDisplay display_;
  crt::RecordingClock clock_;
  crt::Console console_{display_, clock_};
};

TEST_F(TerminalDisplayTest, BeforeTheScreenIsTakenTextIsAColouredStream) {
  console_.Flush();
  Take();
  console_.SetTextColor(12);
  console_.Write("Hi");
  console_.SetTextColor(9);
  console_.WriteLn(" there");
  console_.Write("ab\ncd\x08!");
  console_.Flush();
  EXPECT_EQ(Take(),
            "\x1b[0;91;40mHi\x1b[0;94;40m there\r\x1b[0m\n"
            "\x1b[0;94;40mab\x1b[0m\n\x1b[3G\x1b[0;94;40mcd\b!");
}

TEST_F(TerminalDisplayTest, TakingTheScreenClearsItAndDrawsEveryCellFromTheTopLeft) {
  console_.Write("stream");
  console_.Flush();
  Take();
  console_.SetWindow(1, 1, 80, 25);
  console_.Flush();
  const std::string out = Take();
  ASSERT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J\x1b[?25l\x1b[0;37;40mstream    ", 0), 0u) << out;
  for (int row = 2; row <= crt::kRows; ++row) {
    EXPECT_NE(out.find("\x1b[" + std::to_string(row) + ";1H"), std::string::npos) << row;
  }
}

TEST_F(TerminalDisplayTest, AttributesBecomeSgrWithAnsiColourOrder) {
  const struct {
    std::uint8_t attr;
    const char* sgr;
  } cases[] = {
      {0x01, "\x1b[0;34;40m"},    {0x07, "\x1b[0;37;40m"},   {0x04, "\x1b[0;31;40m"},
      {0x03, "\x1b[0;36;40m"},    {0x06, "\x1b[0;33;40m"},   {0x08, "\x1b[0;90;40m"},
      {0x09, "\x1b[0;94;40m"},    {0x0C, "\x1b[0;91;40m"},   {0x0F, "\x1b[0;97;40m"},
      {0x1E, "\x1b[0;93;44m"},    {0x4F, "\x1b[0;97;41m"},   {0x62, "\x1b[0;32;43m"},
      {0x70, "\x1b[0;30;47m"},    {0x8C, "\x1b[0;91;40;5m"}, {0x90, "\x1b[0;30;44;5m"},
  };
  console_.ClearWindow();
  console_.Flush();
  Take();
  for (const auto& c : cases) {
    console_.PutCell(10, 10, Cell{'x', c.attr});
    console_.Flush();
    EXPECT_NE(Take().find(std::string(c.sgr) + "x"), std::string::npos) << int{c.attr};
  }
}

TEST_F(TerminalDisplayTest, CellsAreDrawnAsCp437Glyphs) {
  console_.Flush();
  console_.ClearWindow();
  const std::string_view bytes("\x01\x02\x03\x0D\x1B\x7F\xB0\xC9\xCD\xE1\xFE", 11);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    console_.PutCell(static_cast<int>(i) + 1, 3, Cell{static_cast<std::uint8_t>(bytes[i]), 0x07});
  }
  console_.PutCell(20, 3, Cell{0, 0x07});
  console_.Flush();
  const std::string out = Take();
  EXPECT_NE(out.find("\x1b[3;1H☺☻♥♪←⌂░╔═ß■        "), std::string::npos) << out;
  EXPECT_EQ(out.find('\x7F'), std::string::npos);
  EXPECT_EQ(out.find('\x01'), std::string::npos);
}

TEST_F(TerminalDisplayTest, ASecondFlushDrawsOnlyTheChangedCells) {
  console_.ClearWindow();
  console_.Write("hello");
  console_.Flush();
  Take();
  console_.Flush();
  EXPECT_EQ(Take(), "") << "nothing changed";

  console_.PutCell(2, 1, Cell{'a', 0x07});  // "hallo": one cell differs
  console_.PutCell(3, 1, Cell{'l', 0x07});  // written, but the same as before
  console_.PutCell(70, 20, Cell{'Z', 0x1F});
  console_.Flush();
  EXPECT_EQ(Take(), "\x1b[?25l\x1b[1;2Ha\x1b[20;70H\x1b[0;97;44mZ\x1b[1;6H\x1b[?25h");

  console_.GotoXY(1, 2);
  console_.Flush();
  EXPECT_EQ(Take(), "\x1b[2;1H") << "a cursor move alone";
}

TEST_F(TerminalDisplayTest, ScrollingRedrawsTheRowsOfTheWindowOnly) {
  console_.ClearWindow();
  console_.SetWindow(1, 2, 79, 4);
  console_.Write("one\r\ntwo\r\nsix");
  console_.Flush();
  Take();
  console_.Write("\r\n");
  console_.Flush();
  const std::string out = Take();
  EXPECT_EQ(out.find("\x1b[1;"), std::string::npos) << out;
  EXPECT_EQ(out.find("\x1b[5;"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[2;1Htwo"), std::string::npos) << out;
  EXPECT_NE(out.find("\x1b[3;1Hsix"), std::string::npos) << out;
}

TEST_F(TerminalDisplayTest, WritingDrawsAtMostOnceAnIntervalButPausesAndChildrenDraw) {
  console_.ClearWindow();
  console_.Write("first");  // the first Write is due at once
  const int sends = sends_;
  for (int i = 0; i < 5000; ++i) console_.WriteLn("record");
  EXPECT_EQ(sends_, sends);
  console_.Pause(1000);
  EXPECT_EQ(sends_, sends + 1);
  EXPECT_EQ(clock_.pauses, std::vector<int>{1000});
  console_.Write("x");
  console_.BeforeChild();
  const std::string out = Take();
  EXPECT_NE(out.find('x'), std::string::npos);
  EXPECT_TRUE(out.ends_with("\x1b[0m\x1b[?25h")) << "a child gets plain colours and a cursor";
}

TEST_F(TerminalDisplayTest, AfterAChildTheWholeScreenIsDrawnAgain) {
  console_.ClearWindow();
  console_.Write("kept");
  console_.SetCursorShape(crt::CursorShape::kHalfBlock);
  console_.Flush();
  console_.BeforeChild();
  Take();
  console_.AfterChild();
  const std::string out = Take();
  EXPECT_EQ(out.rfind("\x1b[H\x1b[2J\x1b[2 q", 0), 0u) << out;
  EXPECT_NE(out.find("kept"), std::string::npos);
  EXPECT_NE(out.find("\x1b[25;1H"), std::string::npos);
}

TEST_F(TerminalDisplayTest, CursorShapesAndBeep) {
  console_.SetCursorShape(crt::CursorShape::kUnderline);
  console_.Beep();  // sent at once, with what is pending
  EXPECT_EQ(Take(), "\x1b[4 q\x1b[?25h\a");
  console_.SetCursorShape(crt::CursorShape::kHidden);
  console_.ClearWindow();
  console_.Flush();
  const std::string out = Take();
  EXPECT_EQ(out.rfind("\x1b[?25l", 0), 0u);
  EXPECT_EQ(out.find("\x1b[?25h"), std::string::npos) << "a hidden cursor stays hidden";
}

TEST_F(TerminalDisplayTest, RestoreLeavesTheScreenAndPutsTheCursorBelowItOnce) {
  console_.ClearWindow();
  console_.Write("last screen");
  display_.Restore();
  const std::string out = Take();
  EXPECT_NE(out.find("last screen"), std::string::npos);
  const std::string tail = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[25;1H\n";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  EXPECT_EQ(out.find("\x1b[2J", 8), std::string::npos) << "the screen is not cleared";
  display_.Restore();
  console_.Write("after");
  console_.Flush();
  EXPECT_EQ(Take(), "");
}

TEST_F(TerminalDisplayTest, RestoreOfAStreamOnlyResetsTheTerminal) {
  console_.WriteLn("usage");
  display_.Restore();
  EXPECT_EQ(Take(), "\x1b[0;37;40musage\r\x1b[0m\n\x1b[0m\x1b[0 q\x1b[?25h");
}

class EagerTerminalDisplayTest : public TerminalDisplayTest {
 protected:
  EagerTerminalDisplayTest() : TerminalDisplayTest(0ms) {}
};

TEST_F(EagerTerminalDisplayTest, WithoutAnIntervalEveryWriteDraws) {
  console_.ClearWindow();
  const int sends = sends_;
  for (int i = 0; i < 3; ++i) console_.Write("x");
  EXPECT_EQ(sends_, sends + 3);
}

}  // namespace
