// The console model: colours, control characters, wrapping, scrolling and clearing inside the
// window, read back from the cells.

#include <gtest/gtest.h>

#include <string>

#include "crt/console.h"
#include "crt/memory_display.h"
#include "host/manual_clock.h"

namespace {

using crt::Cell;
using crt::Console;

// The test framework builds a new fixture for each test, so no test sees cells, colours or a
// window left by another. Positions given to CellAt are screen positions from (1,1), whatever
// window is set, so the tests can look at cells outside the window too.
class ConsoleTest : public ::testing::Test {
 protected:
  // The characters of row y from column x1 to x2.
  std::string Row(int y, int x1 = 1, int x2 = crt::kColumns) const {
    // Both ends count: Row(5, 9, 15) gives seven characters, the five columns of a window from 10
    // to 14 and one neighbour on each side.
    std::string text;
    for (int x = x1; x <= x2; ++x) text += static_cast<char>(console.CellAt(x, y).ch);
    return text;
  }
  // Fills every cell with a mark, so a test sees which cells an operation touched.
  void Mark(char ch = '#', std::uint8_t attr = 0x2E) {
    // The default attribute 0x2E differs from the 0x07 the console starts with, so a marked cell
    // cannot be mistaken for a blanked one. Call this before setting a small window.
    for (int y = 1; y <= crt::kRows; ++y) {
      for (int x = 1; x <= crt::kColumns; ++x) {
        console.PutCell(x, y, Cell{static_cast<std::uint8_t>(ch), attr});
      }
    }
  }

  // The display and the clock must stay declared before the console: members are built in this
  // order and destroyed in reverse, and the console is handed both.
  crt::MemoryDisplay display;
  host::ManualClock clock;
  Console console{display, clock};
};

TEST_F(ConsoleTest, StartsBlankInTheStartAttributeWithTheWholeScreenAsWindow) {
  crt::MemoryDisplay other_display;
  Console other(other_display, clock, 0x1E);
  EXPECT_EQ(other.text_attr(), 0x1E);
  EXPECT_EQ(other.start_attr(), 0x1E);
  EXPECT_EQ(other.CellAt(80, 25), (Cell{' ', 0x1E}));
  // A move outside the window is ignored, so arriving at the last column and row shows that the
  // window reaches there.
  other.GotoXY(80, 25);
  EXPECT_EQ(other.WhereX(), 80);
  EXPECT_EQ(other.WhereY(), 25);
}

// An attribute byte holds the foreground in bits 0 to 3, the background in bits 4 to 6 and blink
// in bit 7.
struct ColourCase {
  std::uint8_t start;
  bool background;  // SetTextBackground rather than SetTextColor
  int value;
  std::uint8_t expected;
};

TEST_F(ConsoleTest, ColourRules) {
  const ColourCase cases[] = {
      {0x17, false, 9, 0x19},    // foreground only, background kept
      {0x9C, false, 7, 0x17},    // 0 to 15 clears blink
      {0x17, false, 16, 0x90},   // 16: black with blink
      {0x17, false, 188, 0x9C},  // 188: light red (12) with blink
      {0x07, false, 255, 0x8F},
      {0x8C, true, 1, 0x9C},     // background only, foreground and blink kept
      {0x9C, true, 0, 0x8C},
      {0x0F, true, 9, 0x1F},     // only the low three bits count
  };
  // Each case sets the whole attribute first, so none depends on the one before. Background 9 from
  // 0x0F, for example, keeps 9 & 7 = 1, which gives 0x10 | 0x0F = 0x1F and leaves blink off.
  for (const ColourCase& c : cases) {
    console.set_text_attr(c.start);
    if (c.background) {
      console.SetTextBackground(c.value);
    } else {
      console.SetTextColor(c.value);
    }
    EXPECT_EQ(console.text_attr(), c.expected)
        << (c.background ? "background " : "colour ") << c.value << " from " << int{c.start};
  }
}

TEST_F(ConsoleTest, CharactersTakeTheAttributeCurrentWhenWritten) {
  console.SetTextColor(3);
  console.Write("a");
  // The cell already written must keep 0x03; only "b" gets the new colour, 12 plus the blink bit,
  // 0x8C.
  console.SetTextColor(188);
  console.Write("b");
  EXPECT_EQ(console.CellAt(1, 1), (Cell{'a', 0x03}));
  EXPECT_EQ(console.CellAt(2, 1), (Cell{'b', 0x8C}));
}

struct ControlCase {
  const char* name;
  std::string bytes;
  int x, y;  // cursor afterwards, inside the window (10,5)-(20,7)
  std::string row1;  // window row 1 afterwards
  int beeps;
};

// In the line feed case "abc" leaves the cursor in column 4, the feed moves it to row 2 in the
// same column, and "X" lands there, so the cursor ends at (5,2). The zero byte case gives its
// length explicitly, since a plain literal would end at the zero.
TEST_F(ConsoleTest, ControlCharacters) {
  const ControlCase cases[] = {
      {"bell beeps and writes nothing", "ab\x07", 3, 1, "ab         ", 1},
      {"backspace moves left without erasing", "abc\x08", 3, 1, "abc        ", 0},
      {"backspace stops at the left edge", "a\x08\x08\x08z", 2, 1, "z          ", 0},
      {"carriage return goes to the left column", "abc\rX", 2, 1, "Xbc        ", 0},
      {"line feed keeps the column", "abc\nX", 5, 2, "abc        ", 0},
      {"line end", "abc\r\nX", 2, 2, "abc        ", 0},
      {"a zero byte is a character", std::string("a\0b", 3), 4, 1, std::string("a\0b", 3) + "        ", 0},
  };
  // A new display and console for each case make the beep count start at zero and the cursor at
  // the window's top left.
  for (const ControlCase& c : cases) {
    crt::MemoryDisplay d;
    Console con(d, clock);
    con.SetWindow(10, 5, 20, 7);
    con.ClearWindow();
    con.Write(c.bytes);
    std::string row;
    // The window is 11 columns wide, so each expected row is padded with blanks to 11 characters.
    for (int x = 10; x <= 20; ++x) row += static_cast<char>(con.CellAt(x, 5).ch);
    EXPECT_EQ(con.WhereX(), c.x) << c.name;
    EXPECT_EQ(con.WhereY(), c.y) << c.name;
    EXPECT_EQ(row, c.row1) << c.name;
    EXPECT_EQ(d.beeps(), c.beeps) << c.name;
  }
}

TEST_F(ConsoleTest, WrapsAtTheWindowsRightEdge) {
  Mark();
  console.SetWindow(1, 1, 79, 25);
  console.ClearWindow();
  console.Write(std::string(79, 'a') + "b");
  // The "#" in column 80 shows that the 80th character went to the next row and not past the
  // window's edge.
  EXPECT_EQ(Row(1), std::string(79, 'a') + "#");
  EXPECT_EQ(console.CellAt(1, 2).ch, 'b');
  EXPECT_EQ(console.WhereX(), 2);
  EXPECT_EQ(console.WhereY(), 2);
}

TEST_F(ConsoleTest, ScrollsOnlyInsideTheWindow) {
  Mark();
  console.SetWindow(10, 5, 14, 7);
  console.SetTextColor(0x0A);
  console.SetTextBackground(1);
  console.Write("11111222223333344");  // fills three rows, wraps, scrolls once
  // The marks around the window must survive on all four sides; a scroll that moved whole screen
  // rows would disturb columns 9 and 15.
  EXPECT_EQ(Row(4, 9, 15), "#######");
  EXPECT_EQ(Row(5, 9, 15), "#22222#");
  EXPECT_EQ(Row(6, 9, 15), "#33333#");
  EXPECT_EQ(Row(7, 9, 15), "#44   #");
  EXPECT_EQ(Row(8, 9, 15), "#######");
  // The new row is blank in the current attribute.
  EXPECT_EQ(console.CellAt(14, 7), (Cell{' ', 0x1A}));
  EXPECT_EQ(console.WhereX(), 3);
  EXPECT_EQ(console.WhereY(), 3);

  // The cursor is already in the bottom row, so each line feed scrolls once and "44" climbs from
  // screen row 7 to row 5.
  console.Write("\r\n\n");  // two more line feeds at the bottom
  EXPECT_EQ(Row(5, 9, 15), "#44   #");
  EXPECT_EQ(Row(6, 9, 15), "#     #");
  EXPECT_EQ(Row(7, 9, 15), "#     #");
}

TEST_F(ConsoleTest, ClearingA79ColumnWindowLeavesColumn80Alone) {
  Mark();
  console.SetTextBackground(1);
  console.SetWindow(1, 1, 79, 25);
  console.ClearWindow();
  for (int y = 1; y <= crt::kRows; ++y) {
    EXPECT_EQ(console.CellAt(1, y), (Cell{' ', 0x17})) << y;
    EXPECT_EQ(console.CellAt(79, y), (Cell{' ', 0x17})) << y;
    EXPECT_EQ(console.CellAt(80, y), (Cell{'#', 0x2E})) << y;
  }
}

// A window cleared again in the same colour is not filled again where nothing was put since:
// whatever did put something there, the second clear must still leave it blank.
TEST_F(ConsoleTest, ClearingAgainClearsWhatWasPutSince) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; each gets the
    // console to change as its argument.
    void (*put)(Console&);
  };
  const Case cases[] = {
      {"text written", [](Console& c) { c.Write("abc"); }},
      {"a cell put", [](Console& c) { c.PutCell(40, 12, Cell{'z', 0x07}); }},
      {"text scrolled up into a blank row",
       [](Console& c) {
         // Row 3 of this window is screen row 4, its bottom. The line feed scrolls "y" up into
         // screen row 3, so rows filled by scrolling must count as changed, not just the row that
         // was written.
         c.SetWindow(1, 2, 79, 4);
         c.GotoXY(1, 3);
         c.Write("y\r\n");
         c.SetWindow(1, 1, 79, 25);
       }},
      {"a smaller window cleared in another colour",
       [](Console& c) {
         c.SetWindow(10, 5, 20, 6);
         c.SetTextBackground(4);
         c.ClearWindow();
         // The background and the window are put back so that the second clear covers the same
         // area in the same colour as the first, 0x07. The cells in between hold 0x47.
         c.SetTextBackground(0);
         c.SetWindow(1, 1, 79, 25);
       }},
  };
  for (const Case& c : cases) {
    crt::MemoryDisplay d;
    Console con(d, clock);
    con.SetWindow(1, 1, 79, 25);
    con.ClearWindow();
    c.put(con);
    con.ClearWindow();
    for (int y = 1; y <= crt::kRows; ++y) {
      for (int x = 1; x <= 79; ++x) {
        // This stops at the first wrong cell, as a failed clear could otherwise report up to 79 *
        // 25 = 1975 of them.
        ASSERT_EQ(con.CellAt(x, y), (Cell{' ', 0x07})) << c.name << " at " << x << "," << y;
      }
    }
  }
}

// A window clears and scrolls only its own cells, in the colours set for it: a one-row window
// above another that scrolls keep to their rows, and the row and the column beside them stay
// as they were.
TEST_F(ConsoleTest, ClearingAndScrollingKeepToTheWindow) {
  Mark();
  console.SetWindow(1, 1, 79, 1);
  console.SetTextBackground(1);
  console.ClearWindow();
  console.SetTextColor(15);
  console.Write(" Top row");
  console.SetWindow(1, 2, 79, 24);
  console.SetTextBackground(0);
  console.SetTextColor(7);
  console.ClearWindow();
  for (int line = 0; line < 30; ++line) console.WriteLn("x");

  EXPECT_EQ(Row(1, 1, 9), " Top row ");
  EXPECT_EQ(console.CellAt(2, 1).attr, 0x1F);
  EXPECT_EQ(console.CellAt(79, 1), (Cell{' ', 0x17}));
  EXPECT_EQ(console.CellAt(1, 2).ch, 'x');
  EXPECT_EQ(console.CellAt(1, 23), (Cell{'x', 0x07}));
  EXPECT_EQ(console.CellAt(1, 24), (Cell{' ', 0x07}));  // the last line end scrolled a blank row in
  EXPECT_EQ(console.WhereY(), 23);                      // counted from the window's top
  for (int y = 1; y <= crt::kRows; ++y) EXPECT_EQ(console.CellAt(80, y), (Cell{'#', 0x2E})) << y;
  EXPECT_EQ(Row(25, 1, 79), std::string(79, '#'));
  EXPECT_EQ(console.CellAt(1, 25), (Cell{'#', 0x2E}));
}

TEST_F(ConsoleTest, WindowAndCursorOutsideTheScreenAreIgnored) {
  console.SetWindow(5, 5, 10, 10);
  console.GotoXY(3, 4);
  // Refused in turn: a column 0, a right edge past column 80, and a left edge right of the right
  // one. A refused call must leave both the window and the cursor as they were.
  console.SetWindow(0, 1, 10, 10);
  console.SetWindow(5, 5, 81, 10);
  console.SetWindow(6, 5, 5, 10);
  console.GotoXY(7, 1);  // past the window's right edge
  EXPECT_EQ(console.WhereX(), 3);
  EXPECT_EQ(console.WhereY(), 4);
  console.Write("z");
  // Window position (3,4) is screen position (5 + 3 - 1, 5 + 4 - 1) = (7,8), which proves that the
  // first window is still in force.
  EXPECT_EQ(console.CellAt(7, 8).ch, 'z');
}

TEST_F(ConsoleTest, PauseDrawsThenWaits) {
  console.Write("a");
  // Taking the count first measures only the flush that Pause makes.
  const int before = display.flushes();
  console.Pause(1000);
  EXPECT_EQ(display.flushes(), before + 1);
  EXPECT_EQ(clock.waits, std::vector<int>{1000});
}

TEST_F(ConsoleTest, AChildProgramGetsADrawnScreenAndItIsDrawnAgainAfterwards) {
  console.Write("a");
  console.BeforeChild();
  // A total of exactly 1 also means that Write did not draw by itself.
  EXPECT_EQ(display.flushes(), 1);
  console.AfterChild();
  EXPECT_EQ(display.flushes(), 2);
  EXPECT_EQ(display.children(), 1);
}

TEST_F(ConsoleTest, PlacedCursorIsShownUntilTheTextCursorMoves) {
  console.GotoXY(3, 3);
  console.PlaceCursor(40, 12);
  console.Flush();
  EXPECT_EQ(display.cursor_x(), 40);
  EXPECT_EQ(display.cursor_y(), 12);
  // The text cursor stayed at (3,3) while the placed one was shown, so "a" goes there and the
  // cursor moves on to (4,3).
  console.Write("a");
  console.Flush();
  EXPECT_EQ(display.cursor_x(), 4);
  EXPECT_EQ(display.cursor_y(), 3);
}

TEST_F(ConsoleTest, BeepAndCursorShapeGoToTheDisplay) {
  console.Beep();
  console.SetCursorShape(crt::CursorShape::kHalfBlock);
  EXPECT_EQ(display.beeps(), 1);
  EXPECT_EQ(display.cursor_shape(), crt::CursorShape::kHalfBlock);
}

}  // namespace
