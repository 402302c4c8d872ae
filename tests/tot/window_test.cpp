// Windows, forms and message windows on the memory console: what a window covers comes back,
// a click on the close icon takes the form's window away, and the ways a message window closes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crt/memory_display.h"
#include "tot/button.h"
#include "tot/form.h"
#include "tot/message_window.h"
#include "tot/text_field.h"
#include "tot/toolkit.h"

namespace tot {
namespace {

class ToolkitTest : public ::testing::Test {
 protected:
  ToolkitTest() { toolkit.screen.Fill(0x0F, 0xB0); }

  crt::MemoryDisplay display;
  crt::RecordingClock clock;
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
    EXPECT_EQ(clock.pauses.back(), 100);
  }
}

}  // namespace
}  // namespace tot
