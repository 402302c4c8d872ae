// The terminal backend's bytes for small screens: the stream before the screen is taken, the
// colour mapping, the glyphs, and drawing only what changed.

#include "crt/terminal_display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "crt/memory_display.h"
#include "host/manual_clock.h"

namespace {

using crt::Cell;
using namespace std::chrono_literals;

// Each test drives a console over a terminal display whose sink is Sent, which appends the bytes
// to a string and counts the calls. Tests usually flush and Take once to drop the set-up bytes,
// act, flush again and compare the exact escape sequences. With the default interval of an hour,
// later writes stay pending until something forces a draw, so a test decides what falls into one
// Take. The derived fixture passes a zero interval to check the opposite.
class TerminalDisplayTest : public ::testing::Test {
 protected:
  // Never due by time, so only the test's own flushes draw (the first Write may still draw).
  explicit TerminalDisplayTest(std::chrono::milliseconds interval = std::chrono::hours(1))
      : display_([this](std::string_view bytes) { Sent(bytes); }, clock_, interval) {}

  void Sent(std::string_view bytes) {
    out_ += bytes;
    ++sends_;
  }
  // What was sent since the last call.
  std::string Take() { return std::exchange(out_, {}); }

  std::string out_;
  int sends_ = 0;
  std::optional<crt::TerminalChange> change_;  // what the redraw check hands over next
  host::ManualClock clock_;
  // The display's sink writes to out_ and sends_, and the display uses clock_, so it is declared
  // after them: they are built before it and outlive it.
  crt::TerminalDisplay display_;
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
  // The colours are reset before each newline, so a line scrolled in does not take on the text's
  // background. The bare newline after "ab" moves down but keeps the column, which is why the
  // cursor is put at column 3 before "cd".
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
  // Finding the text at position 0 with rfind is a starts-with test. The word written as a stream
  // reappears at the top left, so the cells written before the screen was taken are kept.
  ASSERT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J\x1b[?25l\x1b[0;37;40mstream    ", 0), 0u) << out;
  // Row 1 is left out because it is drawn right after the cursor goes home and needs no position
  // of its own.
  for (int row = 2; row <= crt::kRows; ++row) {
    EXPECT_NE(out.find("\x1b[" + std::to_string(row) + ";1H"), std::string::npos) << row;
  }
}

TEST_F(TerminalDisplayTest, AttributesBecomeSgrWithAnsiColourOrder) {
  // The low four bits are the text colour, the next three the background and the top bit blinking.
  // Screen attributes number blue 1 and red 4, ANSI the other way round. So 0x1E is yellow (14,
  // code 93) on blue (1, code 44), and 0x8C is light red (12, code 91) on black with 5 for
  // blinking.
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
    // The same cell and character are used throughout, so the attribute alone makes the cell
    // differ. Neighbouring cases must have different attributes, or there would be nothing to
    // redraw.
    console_.PutCell(10, 10, Cell{'x', c.attr});
    console_.Flush();
    EXPECT_NE(Take().find(std::string(c.sgr) + "x"), std::string::npos) << int{c.attr};
  }
}

TEST_F(TerminalDisplayTest, CellsAreDrawnAsCp437Glyphs) {
  console_.Flush();
  console_.ClearWindow();
  // The length is given explicitly and must match the number of bytes listed, here 11.
  const std::string_view bytes("\x01\x02\x03\x0D\x1B\x7F\xB0\xC9\xCD\xE1\xFE", 11);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    console_.PutCell(static_cast<int>(i) + 1, 3, Cell{static_cast<std::uint8_t>(bytes[i]), 0x07});
  }
  console_.PutCell(20, 3, Cell{0, 0x07});
  console_.Flush();
  const std::string out = Take();
  EXPECT_NE(out.find("\x1b[3;1H☺☻♥♪←⌂░╔═ß■        "), std::string::npos) << out;
  // The raw bytes must not reach the terminal, which could act on them. 0x1B cannot be checked
  // this way because every escape sequence starts with it.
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
  // Cell 2 needs no colour sequence, since 0x07 is still in force from the last draw, and cell 3
  // is missing because its content is unchanged. PutCell does not move the console's cursor, so it
  // returns to column 6, just after "hello".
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
  // The three lines fill rows 2 to 4 with the cursor on the last, so this newline scrolls the
  // window: "two" moves up to row 2 and "six" to row 3. Rows 1 and 5 lie outside and must not be
  // addressed.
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
  // All 5000 lines go out in a single send, and the pause is recorded by the manual clock.
  EXPECT_EQ(sends_, sends + 1);
  EXPECT_EQ(clock_.waits, std::vector<int>{1000});
  console_.Write("x");
  // The "x" is still pending here; it has to be drawn before the child gets the terminal.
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
  // A child may have written anywhere and changed the cursor, so the screen is cleared and the
  // shape sent again, without a Flush from the test.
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

TEST_F(TerminalDisplayTest, RestoreLeavesTheScreenWithTheCursorWhereTheConsoleHasItOnce) {
  console_.ClearWindow();
  console_.WriteLn("Back to DOS ...");
  console_.Flush();
  display_.Restore();
  const std::string out = Take();
  EXPECT_NE(out.find("Back to DOS ..."), std::string::npos);
  // WriteLn left the cursor at the start of row 2, and it is placed there before the colours,
  // shape and visibility are reset.
  EXPECT_TRUE(out.ends_with("\x1b[2;1H\x1b[0m\x1b[0 q\x1b[?25h")) << out;
  // Taking the screen sends a reset of four characters and a home of three, so its own clear
  // starts at index 7. Searching from 8 skips that one and finds a later one.
  EXPECT_EQ(out.find("\x1b[2J", 8), std::string::npos) << "the screen is not cleared";
  display_.Restore();
  console_.Write("after");
  console_.Flush();
  EXPECT_EQ(Take(), "");
}

TEST_F(TerminalDisplayTest, ABlankScreenIsClearedInTheTerminalsOwnColoursAtTheEnd) {
  console_.Write("x");
  console_.ClearWindow();
  console_.Flush();
  display_.Restore();
  // The clear comes after the colour reset, so the screen is not filled with the console's
  // colours.
  EXPECT_TRUE(Take().ends_with("\x1b[0m\x1b[0 q\x1b[?25h\x1b[H\x1b[2J"));
}

TEST_F(TerminalDisplayTest, AnInterruptPutsTheCursorBelowTheScreenAndTheModesBack) {
  EXPECT_EQ(display_.InterruptSequence(), "\x1b[0m\x1b[0 q\x1b[?25h") << "a stream";
  display_.EnableMouse();
  EXPECT_EQ(Take(), "\x1b[?1002h\x1b[?1006h");
  console_.SetTitle("tunelore MODS.DIR 1/2");
  console_.ClearWindow();
  console_.Flush();
  // Once the screen is taken, the sequence goes to its last row and adds a newline. It then undoes
  // only what was switched on: the mouse modes in reverse order, then the title.
  EXPECT_EQ(display_.InterruptSequence(), "\x1b[0m\x1b[0 q\x1b[?25h\x1b[25;1H\n\x1b[?1006l\x1b[?1002l\x1b[23;2t");
  display_.Redraw({{80, 20}, false});
  EXPECT_NE(display_.InterruptSequence().find("\x1b[?25h\x1b[20;1H\n"), std::string::npos);
}

TEST_F(TerminalDisplayTest, TheTitleIsPushedSetWhenItChangesAndPoppedAtTheEnd) {
  console_.Flush();
  Take();
  console_.SetTitle("tunelore MODS.DIR 1/2");
  console_.Flush();
  EXPECT_EQ(Take(), "\x1b[22;2t\x1b]2;tunelore MODS.DIR 1/2\a");
  console_.SetTitle("tunelore MODS.DIR 1/2");
  console_.Flush();
  EXPECT_EQ(Take(), "") << "the same title again";
  // The literal is split after \x1b because the A would otherwise be read as another hex digit.
  console_.SetTitle("tunelore \x07\x1b" "A\x84.DIR 2/2");
  console_.Flush();
  EXPECT_EQ(Take(), "\x1b]2;tunelore Aä.DIR 2/2\a") << "control bytes left out, CP437 as UTF-8";
  display_.Restore();
  EXPECT_TRUE(Take().ends_with("\x1b[23;2t"));
}

TEST_F(TerminalDisplayTest, AResizeRedrawsWhatFitsAndAllOfItWhenItGrowsBack) {
  // The exchange hands a change over once and leaves nothing behind, so each value a test sets
  // causes one redraw.
  display_.SetRedrawCheck([this] { return std::exchange(change_, std::nullopt); });
  console_.ClearWindow();
  console_.PutCell(80, 25, Cell{'Z', 0x1F});
  console_.PutCell(40, 10, Cell{'M', 0x1F});
  console_.GotoXY(70, 24);
  console_.Flush();
  Take();

  change_ = crt::TerminalChange{{60, 20}, false};
  console_.Flush();
  std::string out = Take();
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u) << out;
  EXPECT_NE(out.find("M"), std::string::npos);
  EXPECT_EQ(out.find("Z"), std::string::npos) << "a cell outside the terminal";
  EXPECT_EQ(out.find("\x1b[21;"), std::string::npos) << "a row outside the terminal";
  // The console's cursor is at column 70, row 24; on 60 columns and 20 rows it is held at column
  // 60, row 20.
  EXPECT_TRUE(out.ends_with("\x1b[20;60H\x1b[?25h")) << "the cursor kept inside";

  change_ = crt::TerminalChange{{80, 25}, false};
  console_.Flush();
  out = Take();
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u) << out;
  EXPECT_NE(out.find("\x1b[25;1H"), std::string::npos);
  // The cell was skipped while the terminal was small but stayed in the console's contents, so it
  // can be drawn again.
  EXPECT_NE(out.find("\x1b[0;97;44mZ"), std::string::npos) << "back when it grows";
  EXPECT_NE(out.find("\x1b[0;97;44mM"), std::string::npos);
}

TEST_F(TerminalDisplayTest, OnResumeTheModesAndTheTitleAreSetAgain) {
  display_.SetRedrawCheck([this] { return std::exchange(change_, std::nullopt); });
  display_.EnableMouse();
  console_.SetCursorShape(crt::CursorShape::kHalfBlock);
  console_.SetTitle("tunelore MODS.DIR 1/2");
  console_.ClearWindow();
  console_.Flush();
  Take();
  change_ = crt::TerminalChange{{80, 25}, false};
  console_.Flush();
  std::string out = Take();
  EXPECT_EQ(out.find("\x1b[?1002h"), std::string::npos) << "a resize keeps the modes";
  EXPECT_EQ(out.find("\x1b]2;"), std::string::npos);
  change_ = crt::TerminalChange{{80, 25}, true};
  console_.Flush();
  out = Take();
  // The flag set to true marks a resume. Cursor shape, mouse modes and title are then all sent
  // again, the title with a new push, before any cell is drawn.
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J\x1b[2 q\x1b[?25h\x1b[?1002h\x1b[?1006h\x1b[22;2t\x1b]2;tunelore MODS.DIR 1/2\a", 0),
            0u) << out;
}

TEST_F(TerminalDisplayTest, RestoreOfAStreamOnlyResetsTheTerminal) {
  console_.WriteLn("usage");
  display_.Restore();
  // In stream mode the end neither positions the cursor nor clears anything.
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
  // No Flush is called: with a zero interval each Write is due and sends once.
  EXPECT_EQ(sends_, sends + 3);
}

}  // namespace
