// The pane parser every terminal test reads tmux through: SGR colours as tmux writes them,
// the pen carried from row to row, UTF-8 characters as one cell each.

#include "support/tmux_session.h"

#include <gtest/gtest.h>

namespace {

using support::ParsePane;

TEST(ParsePane, ColoursCarryOverUntilReset) {
  // What `capture-pane -p -e` gives for a blue status cell, then plain, then a 256-colour pen.
  const support::Pane pane = ParsePane("\x1b[97m\x1b[44mA\x1b[93mb\nc\x1b[0md\x1b[38;5;9;48;5;3me\x1b[5mf\x1b[25mg\n");
  ASSERT_EQ(pane.size(), 2u) << "the final line end makes no row";
  ASSERT_EQ(pane[0].size(), 2u);
  EXPECT_EQ(pane[0][0].ch, "A");
  EXPECT_EQ(pane[0][0].fg, 15);
  EXPECT_EQ(pane[0][0].bg, 4);
  EXPECT_EQ(pane[0][1].fg, 11);
  EXPECT_EQ(pane[0][1].bg, 4) << "the background stays";
  const support::PaneRow& row = pane[1];
  ASSERT_EQ(row.size(), 5u);
  EXPECT_EQ(row[0].fg, 11) << "the pen carries over to the next row";
  EXPECT_EQ(row[1].fg, -1);
  EXPECT_EQ(row[1].bg, -1);
  EXPECT_EQ(row[2].fg, 9);
  EXPECT_EQ(row[2].bg, 3);
  EXPECT_TRUE(row[3].blink);
  EXPECT_FALSE(row[4].blink);
  EXPECT_EQ(row[4].fg, 9);
}

TEST(ParsePane, CharactersAndPlaces) {
  const support::Pane pane = ParsePane("\x1b[100m░█ ☺x\n\nz");
  EXPECT_EQ(support::RowText(pane, 1), "░█ ☺x");
  EXPECT_EQ(support::CellAt(pane, 2, 1).ch, "█");
  EXPECT_EQ(support::CellAt(pane, 2, 1).bg, 8);
  EXPECT_EQ(support::CellAt(pane, 9, 1).ch, " ") << "past the row's end is blank";
  EXPECT_EQ(support::RowText(pane, 2), "");
  EXPECT_EQ(support::RowText(pane, 3), "z");
  EXPECT_EQ(support::RowText(pane, 4), "");
}

}  // namespace
