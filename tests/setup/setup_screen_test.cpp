// What setup shows: the first screen with the about box, the form once it runs, the focus ring,
// the help windows, and the cleared screen at the end.

#include <gtest/gtest.h>

#include "setup/help_windows.h"
#include "setup_fixture.h"

namespace setup_test {
namespace {

// Runs setup in-process on the memory console and compares what it left on the screen, cell by
// cell. Run feeds a key script to setup, and RecordingKeys stores a snapshot before it hands out
// each key, so snapshot 0 is the about box and snapshot n is the screen after n events. Scripts
// therefore begin by closing the about box and end with Esc; a script too short throws and one too
// long fails in Run. Columns and rows count from 1, and a cell's attribute holds the background in
// its high four bits and the foreground in the low four.
crt::Cell C(std::uint8_t ch, std::uint8_t attr) { return {ch, attr}; }

// Snapshot 0 is taken before the about box gets its Enter, so one screen holds the pattern, the
// form's empty window and the box on top.
TEST_F(SetupTest, FirstScreenShowsThePatternTheEmptyFormWindowAndTheAboutBox) {
  ASSERT_EQ(Run({kCloseAbout, Key(key::kEsc)}), 0);
  ASSERT_GE(keys.snapshots.size(), 1u);
  const crt::ScreenCells& s = keys.snapshots[0].cells;
  struct Expected {
    const char* what;
    int x, y;
    crt::Cell cell;
  };
  // The points sit on both sides of each edge. The form spans columns 10 to 70 and rows 5 to 20;
  // its shadow takes columns 71 and 72 from row 6 and row 21 from column 12, so (71,5) and (11,21)
  // must still be plain pattern. A shadow keeps the character beneath and changes just the
  // attribute, which is why 0xB0 stays and 0x0F becomes 0x07.
  const Expected expected[] = {
      {"pattern, top left", 1, 1, C(0xB0, 0x0F)},
      {"pattern, bottom right", 80, 25, C(0xB0, 0x0F)},
      {"pattern right of the shadow", 73, 6, C(0xB0, 0x0F)},
      {"pattern beside the top of the shadow", 71, 5, C(0xB0, 0x0F)},
      {"pattern left of the bottom shadow", 11, 21, C(0xB0, 0x0F)},
      {"form top left", 10, 5, C(0xDA, 0x19)},
      {"form top border", 40, 5, C(0xC4, 0x19)},
      {"form top right", 70, 5, C(0xBF, 0x19)},
      {"form left border", 10, 12, C(0xB3, 0x19)},
      {"form right border", 70, 12, C(0xB3, 0x19)},
      {"form bottom left", 10, 20, C(0xC0, 0x19)},
      {"form bottom right", 70, 20, C(0xD9, 0x19)},
      {"close icon [", 12, 5, C('[', 0x19)},
      {"close icon mark", 13, 5, C(0xFE, 0x13)},
      {"close icon ]", 14, 5, C(']', 0x19)},
      {"empty interior", 11, 6, C(' ', 0x1B)},
      {"empty interior beside the about box", 67, 19, C(' ', 0x1B)},
      {"right shadow, first row", 71, 6, C(0xB0, 0x07)},
      {"right shadow, second column", 72, 20, C(0xB0, 0x07)},
      {"bottom shadow, first column", 12, 21, C(0xB0, 0x07)},
      {"bottom shadow, last column", 72, 21, C(0xB0, 0x07)},
      // The about box: 8 lines of at most 47 characters and its OK button, centred.
      {"about top left", 16, 7, C(0xDA, 0x5D)},
      {"about top right", 64, 7, C(0xBF, 0x5D)},
      {"about bottom right", 64, 18, C(0xD9, 0x5D)},
      {"about close icon mark", 19, 7, C(0xFE, 0x5A)},
      {"about close icon ]", 20, 7, C(']', 0x5D)},
      {"about first line", 17, 8, C(' ', 0x5F)},
      {"about OK button's hot letter", 39, 16, C('O', 0x2E)},
      {"about OK button", 40, 16, C('K', 0x2F)},
      {"about OK button's shadow", 43, 16, C(0xDC, 0x50)},
      {"about shadow over the form", 65, 8, C(' ', 0x07)},
      {"about bottom shadow", 18, 19, C(' ', 0x07)},
      {"left of the about bottom shadow", 17, 19, C(' ', 0x1B)},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.what);
    EXPECT_EQ(CellOf(s, e.x, e.y), e.cell);
  }
  for (int line = 2; line <= 7; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(RowText(s, 17, 7 + line, 47), setup::kAboutLines[line - 1]);
    // Column 63 is the last one inside the border at 64, so the body colour must reach the full
    // width.
    EXPECT_EQ(CellOf(s, 17 + 46, 7 + line).attr, 0x5F);
  }
  EXPECT_EQ(RowText(s, 17, 8, 47), std::string(47, ' '));
  EXPECT_EQ(RowText(s, 17, 15, 47), std::string(47, ' '));
  // Centred: as many columns left of it as right of it, give or take one.
  EXPECT_LE(std::abs((16 - 1) - (80 - 64)), 1);
  // The box is 49 columns by 12 rows: 15 columns are free on the left and 16 on the right, 6 rows
  // above and 7 below. The odd remainder is why a difference of one is allowed.
  EXPECT_LE(std::abs((7 - 1) - (25 - 18)), 1);
  EXPECT_EQ(keys.snapshots[0].cursor_shape, crt::CursorShape::kHidden);
}

TEST_F(SetupTest, TheFormShowsItsItemsOnceTheAboutBoxIsClosed) {
  ASSERT_EQ(Run({kCloseAbout, Key(key::kEsc)}), 0);
  // Two keys give exactly two waits: one in the about box, one in the form. The second shows the
  // form before Esc has any effect.
  ASSERT_EQ(keys.snapshots.size(), 2u);
  const crt::ScreenCells& s = keys.snapshots[1].cells;
  EXPECT_EQ(Focused(s), "PKUNZIP");
  // This cell was the about box's top left corner in the snapshot before; now it must be form
  // interior again.
  EXPECT_EQ(CellOf(s, 16, 7), C(' ', 0x1B)) << "the about box is gone";
  EXPECT_EQ(RowText(s, 16, 9, 16), "PKUNZIP.EXE Path");
  EXPECT_EQ(CellOf(s, 32, 9), C(' ', 0x1B));
  EXPECT_EQ(RowText(s, 33, 9, 7), "\\PKZIP\\");
  EXPECT_EQ(CellOf(s, 33, 9), C('\\', 0x3F));
  // The field covers columns 33 to 62, 30 in all. The seven characters of the path fill 33 to 39,
  // so the filler runs from 40 to 62 and column 63 belongs to the window again.
  EXPECT_EQ(CellOf(s, 40, 9), C(0xB2, 0x3F));
  EXPECT_EQ(CellOf(s, 62, 9), C(0xB2, 0x3F));
  EXPECT_EQ(CellOf(s, 63, 9), C(' ', 0x1B));
  EXPECT_EQ(RowText(s, 20, 10, 12), "ARJ.EXE Path");
  EXPECT_EQ(CellOf(s, 20, 10).attr, 0x1E);
  // An unfocused field has the same cyan background as the focused one but yellow text, 0x3B
  // against 0x3F.
  EXPECT_EQ(CellOf(s, 33, 10), C('\\', 0x3B));
  EXPECT_EQ(RowText(s, 18, 11, 14), "LHARC.EXE Path");
  EXPECT_EQ(RowText(s, 11, 12, 59), std::string(59, ' ')) << "row 7 of the interior stays empty";
  EXPECT_EQ(RowText(s, 20, 13, 12), "RG Data Path");
  EXPECT_EQ(RowText(s, 33, 13, 10), "\\BBS\\DATA\\");
  // Buttons: 10 columns each, the hot letter in yellow, a one-cell shadow in black on blue.
  EXPECT_EQ(RowText(s, 23, 17, 10), "    OK    ");
  EXPECT_EQ(RowText(s, 35, 17, 10), "  Cancel  ");
  EXPECT_EQ(RowText(s, 47, 17, 10), "   Help   ");
  EXPECT_EQ(CellOf(s, 23, 17), C(' ', 0x20));
  EXPECT_EQ(CellOf(s, 27, 17), C('O', 0x2E));
  EXPECT_EQ(CellOf(s, 37, 17), C('C', 0x2E));
  EXPECT_EQ(CellOf(s, 38, 17), C('a', 0x20));
  // The shadow is made of half blocks: a lower half right of the caption on row 17 and upper
  // halves below it, shifted one column, from 24 to 33. So columns 23 and 34 of row 18 stay
  // interior.
  EXPECT_EQ(CellOf(s, 33, 17), C(0xDC, 0x10));
  EXPECT_EQ(CellOf(s, 23, 18), C(' ', 0x1B));
  EXPECT_EQ(CellOf(s, 24, 18), C(0xDF, 0x10));
  EXPECT_EQ(CellOf(s, 33, 18), C(0xDF, 0x10));
  EXPECT_EQ(CellOf(s, 34, 18), C(' ', 0x1B));
  // The focused item's hint on the bottom interior row.
  EXPECT_EQ(RowText(s, 16, 19, 30), "Directory including executable");
  EXPECT_EQ(CellOf(s, 16, 19).attr, 0x1B);
  // The cursor: a thin line behind the text.
  EXPECT_EQ(keys.snapshots[1].cursor_shape, crt::CursorShape::kUnderline);
  // The text starts in column 33 and is seven long, so the cursor waits in column 40, where the
  // next letter would go.
  EXPECT_EQ(keys.snapshots[1].cursor_x, 40);
  EXPECT_EQ(keys.snapshots[1].cursor_y, 9);
}

// Nothing waits for a key after Esc, so no snapshot holds the final screen; the test reads the
// console and display themselves once Run has returned.
TEST_F(SetupTest, AtTheEndTheScreenIsClearedInTheStartingColours) {
  ASSERT_EQ(Run({kCloseAbout, Key(key::kEsc)}), 0);
  for (const crt::Cell& cell : console.cells()) ASSERT_EQ(cell, C(' ', 0x07));
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 1);
  EXPECT_EQ(display.cursor_shape(), crt::CursorShape::kUnderline);
}

// Seven items form the ring. Tab and Down go forward, Shift+Tab and Up go back, and the steps
// cross the seam between HELP and PKUNZIP in both directions.
TEST_F(SetupTest, TheFocusGoesRoundTheRingBothWays) {
  const std::vector<std::pair<KeyEvent, std::string>> steps = {
      {Key(key::kTab), "ARJ"},        {Key(key::kTab), "LHARC"},       {Key(key::kDown), "DATA"},
      {Key(key::kTab), "OK"},         {Key(key::kTab), "CANCEL"},      {Key(key::kTab), "HELP"},
      {Key(key::kTab), "PKUNZIP"},    {Key(key::kShiftTab), "HELP"},   {Key(key::kUp), "CANCEL"},
      {Key(key::kShiftTab), "OK"},    {Key(key::kUp), "DATA"},         {Key(key::kShiftTab), "LHARC"},
      {Key(key::kUp), "ARJ"},         {Key(key::kShiftTab), "PKUNZIP"}, {Key(key::kUp), "HELP"},
      {Key(key::kDown), "PKUNZIP"},
  };
  std::vector<KeyEvent> script = {kCloseAbout};
  for (const auto& step : steps) script.push_back(step.first);
  script.push_back(Key(key::kEsc));
  ASSERT_EQ(Run(script), 0);
  // One snapshot for the about box, one for the form at its start, and one after each step.
  ASSERT_EQ(keys.snapshots.size(), steps.size() + 2);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("after step " + std::to_string(i + 1));
    // Step i is read at wait i + 1, so its effect shows at wait i + 2. Focused joins names with
    // "+", so an old item left highlighted fails here too.
    EXPECT_EQ(Focused(keys.snapshots[i + 2].cells), steps[i].second);
  }
  // Buttons hide the cursor and show their hint.
  const Snapshot& on_help = keys.snapshots[7];
  EXPECT_EQ(on_help.cursor_shape, crt::CursorShape::kHidden);
  EXPECT_EQ(RowText(on_help.cells, 16, 19, 39), "Seek further guidance from the machine!");
  // The blanks fill the text up to 39 columns, so that remains of a longer hint on the same row
  // would be noticed.
  EXPECT_EQ(RowText(keys.snapshots[6].cells, 16, 19, 39), "Abort and go home                      ");
}

TEST_F(SetupTest, AClickOnAFieldOrItsLabelMovesTheFocusThere) {
  // Five clicks show their effects in snapshots 2 to 6. Screen column 32 is column 22 counted from
  // the window's left edge at 10.
  ASSERT_EQ(Run({kCloseAbout, Click(40, 13), Click(20, 10), Click(32, 11), Click(63, 11), Click(33, 12),
                 Key(key::kEsc)}),
            0);
  EXPECT_EQ(Focused(keys.snapshots[2].cells), "DATA");
  EXPECT_EQ(Focused(keys.snapshots[3].cells), "ARJ");
  EXPECT_EQ(Focused(keys.snapshots[4].cells), "LHARC");  // column 22, between label and field
  EXPECT_EQ(Focused(keys.snapshots[5].cells), "LHARC");  // right of the field: nothing
  EXPECT_EQ(Focused(keys.snapshots[6].cells), "LHARC");  // the empty row
}

// The help window as the screen shows it: its frame in light red on red, found by its corner.
struct HelpWindow {
  // All four are screen positions of the border itself, so the interior is right - left - 1
  // columns wide.
  int left = 0, top = 0, right = 0, bottom = 0;
  std::vector<std::string> rows;  // the interior, row by row
};

std::optional<HelpWindow> FindHelpWindow(const crt::ScreenCells& s) {
  for (int y = 1; y <= crt::kRows; ++y)
    for (int x = 1; x <= crt::kColumns; ++x) {
      // The form's own corner is the same character in another colour, so character and attribute
      // must both match.
      if (CellOf(s, x, y) != C(0xDA, 0x4C)) continue;
      HelpWindow w{x, y, x, y, {}};
      while (w.right < crt::kColumns && CellOf(s, w.right, y).ch != 0xBF) ++w.right;
      while (w.bottom < crt::kRows && CellOf(s, x, w.bottom).ch != 0xC0) ++w.bottom;
      for (int row = y + 1; row < w.bottom; ++row) w.rows.push_back(RowText(s, x + 1, row, w.right - x - 1));
      return w;
    }
  // No corner in the help colours means no help window; the caller asserts on this before it reads
  // the result.
  return std::nullopt;
}

TEST_F(SetupTest, HelpKeysShowTheHelpOfTheFocusedItemAndKeepTheFocus) {
  const std::vector<std::string> kButtonLines = {"", " Press enter to select the button, ", " or TAB to change fields. ", ""};
  auto field_lines = [](const std::string& name) {
    return std::vector<std::string>{"", " Enter the path where your ", name + "can be found. ", ""};
  };
  struct Case {
    const char* name;
    // The events that bring the focus from PKUNZIP, where the form starts, to the item under test.
    std::vector<KeyEvent> to_item;
    KeyEvent help_key;
    std::vector<std::string> lines;
    std::string focus;
  };
  // The two clicks on the Help button must show help for the item focused before the click and
  // leave the focus there, whereas reaching the button by Tab gives the button's own text.
  const std::vector<Case> cases = {
      {"F1 in PkunzipField", {}, Key(key::kF1), field_lines(" PKUNZIP.EXE "), "PKUNZIP"},
      {"F1 in ArjField", {Key(key::kTab)}, Key(key::kF1), field_lines(" ARJ.EXE "), "ARJ"},
      {"Alt+H in LharcField", Repeat(Key(key::kTab), 2), Key(key::kAltH), field_lines(" LHARC.EXE "), "LHARC"},
      {"Alt+H in DataField", Repeat(Key(key::kTab), 3), Key(key::kAltH), field_lines(" Renegade data files "), "DATA"},
      {"F1 on OkButton", Repeat(Key(key::kTab), 4), Key(key::kF1), kButtonLines, "OK"},
      {"F1 on CancelButton", Repeat(Key(key::kTab), 5), Key(key::kF1), kButtonLines, "CANCEL"},
      {"F1 on HelpButton", Repeat(Key(key::kTab), 6), Key(key::kF1), kButtonLines, "HELP"},
      {"Enter on HelpButton", Repeat(Key(key::kTab), 6), Key(key::kEnter), kButtonLines, "HELP"},
      {"a click on HelpButton from ArjField", {Key(key::kTab)}, Click(50, 17), field_lines(" ARJ.EXE "), "ARJ"},
      {"a click on HelpButton from OkButton", Repeat(Key(key::kTab), 4), Click(47, 17), kButtonLines, "OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Snapshots and the place in the script pile up in a session, so each case needs a new one for
    // its indexes to start at 0.
    Session run;
    ASSERT_EQ(Run(run, Script({{kCloseAbout}, c.to_item, {c.help_key, Key(key::kEnter), Key(key::kEsc)}})), 0);
    // With two Tabs this is 4: the about box is 0, the form 1, the Tabs 2 and 3, the help window
    // 4. The snapshots before and after it show the form.
    const std::size_t help_at = 1 + c.to_item.size() + 1;
    ASSERT_EQ(run.keys.snapshots.size(), help_at + 2);
    const crt::ScreenCells& shown = run.keys.snapshots[help_at].cells;
    std::optional<HelpWindow> help = FindHelpWindow(shown);
    ASSERT_TRUE(help.has_value());
    ASSERT_EQ(help->rows.size(), c.lines.size() + 2);  // the lines, the OK button, its shadow
    const std::size_t width = help->rows[0].size();
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      ASSERT_LE(c.lines[i].size(), width);
      // Padding the expected line to the window's width makes stray characters behind the text
      // fail as well.
      EXPECT_EQ(help->rows[i], c.lines[i] + std::string(width - c.lines[i].size(), ' '));
    }
    EXPECT_NE(help->rows[c.lines.size()].find("OK"), std::string::npos);
    EXPECT_LE(std::abs((help->left - 1) - (80 - help->right)), 1);
    EXPECT_LE(std::abs((help->top - 1) - (25 - help->bottom)), 1);
    // Its colours: title, body and close icon.
    const std::string top = RowText(shown, help->left, help->top, help->right - help->left + 1);
    // The title's column depends on the window's width, so it is searched for; the match starts at
    // the blank, hence one more column to reach the H.
    const std::size_t title = top.find(" Help ");
    ASSERT_NE(title, std::string::npos);
    EXPECT_EQ(CellOf(shown, help->left + static_cast<int>(title) + 1, help->top), C('H', 0x4E));
    EXPECT_EQ(CellOf(shown, help->left + 3, help->top), C(0xFE, 0x43));
    EXPECT_EQ(CellOf(shown, help->left + 1, help->top + 2).attr, 0x4F);
    // Closed, the form is back as it was, with the same focus.
    EXPECT_EQ(run.keys.snapshots[help_at + 1].cells, run.keys.snapshots[help_at - 1].cells);
    // The snapshot after the closing Enter proves the focus by colour, not just that the screen is
    // unchanged.
    EXPECT_EQ(Focused(run.keys.snapshots[help_at + 1].cells), c.focus);
  }
}

TEST_F(SetupTest, TheAboutBoxIsShownOnceOnly) {
  ASSERT_EQ(Run({kCloseAbout, Key(key::kPgDn), Key(key::kF1), Key(key::kEnter), Key(key::kPgUp), Key(key::kEsc)}), 0);
  int about_boxes = 0;
  for (const Snapshot& snapshot : keys.snapshots)
    if (CellOf(snapshot.cells, 16, 7) == C(0xDA, 0x5D)) ++about_boxes;
  // PgDn, F1, Enter and PgUp all come after the box is closed, so just the first snapshot may show
  // its magenta corner.
  EXPECT_EQ(about_boxes, 1);
}

}  // namespace
}  // namespace setup_test
