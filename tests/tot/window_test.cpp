// Windows, forms and message windows on the memory console: what a window covers comes back,
// a click on the close icon takes the form's window away, the form's window moves with Ctrl+F5
// and the cursor keys or a drag on its top border, and the ways a message window closes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crt/memory_display.h"
#include "host/manual_clock.h"
#include "tot/button.h"
#include "tot/form.h"
#include "tot/key_items.h"
#include "tot/message_window.h"
#include "tot/text_field.h"
#include "tot/toolkit.h"

namespace tot {
namespace {

class ToolkitTest : public ::testing::Test {
 protected:
  ToolkitTest() { toolkit.screen.Fill(0x0F, 0xB0); }

  crt::MemoryDisplay display;
  host::ManualClock clock;
  crt::Console console{display, clock};
  ScriptedKeys keys;
  Toolkit toolkit{console, keys};
};

TEST_F(ToolkitTest, AWindowDrawsFrameIconAndShadowAndPutsTheScreenBack) {
  const crt::ScreenCells before = console.cells();
  Window window(10, 5, 30, 8, " T ");
  window.SetColors(0x19, 0x1B, 0x1F, 0x13);
  window.SetColors(0, 0, 0, 0);  // 0 keeps every colour
  window.Draw(console);
  EXPECT_EQ(console.CellAt(10, 5), (crt::Cell{0xDA, 0x19}));
  EXPECT_EQ(console.CellAt(30, 8), (crt::Cell{0xD9, 0x19}));
  EXPECT_EQ(console.CellAt(13, 5), (crt::Cell{0xFE, 0x13}));
  EXPECT_EQ(console.CellAt(19, 5), (crt::Cell{' ', 0x1F}));  // " T " centred on 21 columns
  EXPECT_EQ(console.CellAt(20, 5), (crt::Cell{'T', 0x1F}));
  EXPECT_EQ(console.CellAt(11, 6), (crt::Cell{' ', 0x1B}));
  EXPECT_EQ(console.CellAt(32, 6), (crt::Cell{0xB0, 0x07}));  // shadow keeps the character
  EXPECT_EQ(console.CellAt(32, 5), (crt::Cell{0xB0, 0x0F}));
  EXPECT_EQ(console.CellAt(33, 6), (crt::Cell{0xB0, 0x0F}));
  EXPECT_EQ(console.CellAt(32, 9), (crt::Cell{0xB0, 0x07}));
  EXPECT_EQ(console.CellAt(11, 9), (crt::Cell{0xB0, 0x0F}));
  EXPECT_EQ(console.CellAt(12, 9), (crt::Cell{0xB0, 0x07}));
  window.Remove(console);
  EXPECT_EQ(console.cells(), before);
}

TEST_F(ToolkitTest, ClickOnTheCloseIconTakesTheFormWindowAwayAndEscapes) {
  const crt::ScreenCells before = console.cells();
  Form form(toolkit);
  TextField field(5, 2, 10, toolkit.look.field_fill);
  Button button(5, 4, " ~G~o ", 3);
  form.Add(field);
  form.Add(button);
  form.DrawWindow();
  keys.Push({Click(11, 5), Click(12, 5)});  // beside the icon, then on it
  EXPECT_EQ(form.Run(), 4);
  EXPECT_EQ(keys.pending(), 0u);
  EXPECT_EQ(console.cells(), before);
}

// The form window at 10 to 70, 5 to 20 with a field at interior column 5, row 2.
class MovingTest : public ToolkitTest {
 protected:
  MovingTest() {
    form.window().SetColors(0x19, 0x1B, 0x1F, 0x13);
    form.Add(control_keys);
    form.Add(field);
    form.DrawWindow();
  }
  void ExpectWindowAt(int left, int top) {
    EXPECT_EQ(form.window().left(), left);
    EXPECT_EQ(form.window().top(), top);
    const int right = left + 60, bottom = top + 15;
    EXPECT_EQ(console.CellAt(left, top), (crt::Cell{0xDA, 0x19}));
    EXPECT_EQ(console.CellAt(right, bottom), (crt::Cell{0xD9, 0x19}));
    EXPECT_EQ(console.CellAt(left + 3, top), (crt::Cell{0xFE, 0x13}));
    EXPECT_EQ(console.CellAt(left + 5, top + 2).attr, toolkit.look.field_focused) << "the field moved with it";
    // The shadow beside and below it, on the screen's pattern.
    if (right + 2 <= crt::kColumns) {
      EXPECT_EQ(console.CellAt(right + 2, top + 1), (crt::Cell{0xB0, 0x07}));
    }
    if (bottom + 1 <= crt::kRows) {
      EXPECT_EQ(console.CellAt(left + 2, bottom + 1), (crt::Cell{0xB0, 0x07}));
    }
    // Everything else is the pattern again: nothing of the old place or its shadow is left.
    for (int y = 1; y <= crt::kRows; ++y)
      for (int x = 1; x <= crt::kColumns; ++x) {
        const bool covered = x >= left && x <= right + 2 && y >= top && y <= bottom + 1;
        if (!covered) {
          ASSERT_EQ(console.CellAt(x, y), (crt::Cell{0xB0, 0x0F})) << x << "," << y;
        }
      }
  }

  Form form{toolkit};
  ControlKeysItem control_keys;
  TextField field{5, 2, 10, toolkit.look.field_fill};
};

TEST_F(MovingTest, CtrlF5AndTheCursorKeysMoveTheWindowUntilEnterOrEsc) {
  keys.Push({Key(key::kCtrlF5), Key(key::kRight), Key(key::kRight), Key(key::kRight), Key(key::kDown),
             Key(key::kDown), Key('x'), Key(key::kTab), Key(key::kEnter), Key('a'), Key(key::kEsc)});
  EXPECT_EQ(form.Run(), 4);
  EXPECT_EQ(keys.pending(), 0u);
  ExpectWindowAt(13, 7);
  EXPECT_EQ(console.CellAt(18, 9).ch, 'a') << "keys after the move go to the form";
  EXPECT_EQ(field.text(), "a");

  keys.Push({Key(key::kEsc)});
  EXPECT_EQ(form.Run(), 4);
  ExpectWindowAt(13, 7);  // it keeps its place from one run to the next

  // Up to the screen's edges and no further; Esc ends a move as Enter does.
  keys.Push({Key(key::kCtrlF5)});
  for (int i = 0; i < 30; ++i) keys.Push({Key(key::kLeft), Key(key::kUp)});
  keys.Push({Key(key::kEsc), Key(key::kCtrlF5)});
  for (int i = 0; i < 30; ++i) keys.Push({Key(key::kRight), Key(key::kDown)});
  keys.Push({Key(key::kEsc), Key(key::kEsc)});
  EXPECT_EQ(form.Run(), 4);
  ExpectWindowAt(20, 10);

  form.window().Remove(console);
  for (const crt::Cell& cell : console.cells()) ASSERT_EQ(cell, (crt::Cell{0xB0, 0x0F})) << "what it covered";
}

TEST_F(MovingTest, ADragOnTheTopBorderMovesTheWindowWithTheMouse) {
  keys.Push({Click(30, 5), Drag(35, 8), Drag(36, 8), Release(36, 8), Key(key::kEsc)});
  EXPECT_EQ(form.Run(), 4);
  ExpectWindowAt(16, 8);

  // Past the screen's edge the window stops, and it follows again as far as the mouse comes
  // back, held 14 columns from its left edge.
  keys.Push({Click(30, 8), Drag(5, 1), Drag(6, 1), Drag(25, 2), Release(25, 2), Key(key::kEsc)});
  EXPECT_EQ(form.Run(), 4);
  ExpectWindowAt(11, 2);

  // A click inside, a drag and a release that did not start on the border move nothing.
  keys.Push({Click(30, 4), Drag(40, 6), Release(40, 6), Key(key::kEsc)});
  EXPECT_EQ(form.Run(), 4);
  ExpectWindowAt(11, 2);
}

TEST_F(ToolkitTest, AMessageWindowClosesOnEnterOEscAndClicks) {
  struct Case {
    const char* name;
    std::vector<KeyEvent> keys;
  };
  // The title beside the close icon makes the interior 14 columns wide: the window spans
  // columns 33 to 48, rows 11 to 15; the OK button stands on screen row 13, columns 38 to 43.
  const std::vector<Case> cases = {
      {"Enter", {Key('x'), Key(key::kTab), Key(key::kEnter)}},
      {"o", {Key('o')}},
      {"O", {Key('O')}},
      {"Esc", {Key(key::kEsc)}},
      {"click on the button", {Click(37, 13), Click(38, 13)}},
      {"click on the close icon", {Click(36, 11)}},
  };
  const crt::ScreenCells before = console.cells();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageWindow message(" Hi ");
    message.AddLine("Hello");
    for (const KeyEvent& event : c.keys) keys.Push(event);
    message.Show(toolkit);
    EXPECT_EQ(keys.pending(), 0u);
    EXPECT_EQ(console.cells(), before);
    EXPECT_EQ(clock.waits.back(), 100);
  }
}

TEST_F(ToolkitTest, AMessageWindowMovesLikeTheFormsAndStillPutsTheScreenBack) {
  const crt::ScreenCells before = console.cells();
  // At columns 33 to 48, rows 11 to 15: three columns left and a row up with the keys (Esc
  // ends the move, Enter closes), then dragged from its top border five columns right.
  MessageWindow message(" Hi ");
  message.AddLine("Hello");
  keys.Push({Key(key::kCtrlF5), Key(key::kLeft), Key(key::kLeft), Key(key::kLeft), Key(key::kUp),
             Key(key::kEsc), Click(40, 10), Drag(45, 10), Release(45, 10), Click(1, 1), Key(key::kEnter)});
  message.Show(toolkit);
  EXPECT_EQ(keys.pending(), 0u);
  EXPECT_EQ(message.window().left(), 35);
  EXPECT_EQ(message.window().top(), 10);
  EXPECT_EQ(console.cells(), before);
}

}  // namespace
}  // namespace tot
