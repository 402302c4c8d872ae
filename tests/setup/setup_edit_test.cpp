// Editing in a field, the ways to end a run and what each does to TUNELORE.CFG, and reloading
// with PgDn and PgUp.

#include <gtest/gtest.h>

#include "setup_fixture.h"

namespace setup_test {
namespace {

// PkunzipField shows its text at screen columns 33 to 62 of row 9.
std::string PkunzipShown(const Snapshot& snapshot) { return RowText(snapshot.cells, 33, 9, 30); }
// The text may have at most 30 characters; with more, the unsigned subtraction would wrap to a
// huge count.
std::string Filled(const std::string& text) { return text + std::string(30 - text.size(), '\xB2'); }

// Each case stores a text, plays its keys in PKUNZIP, the field that has the focus at the start,
// and saves with F10. The screen before the save and the file after it are checked apart, because
// saving can add a backslash that the field never showed.
TEST_F(SetupTest, EditingKeysInAField) {
  const std::string k40 = "\\0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ01\\";  // 40 characters
  // The cases cut this text at places 29 and 30 and need characters behind them, so a miscounted
  // literal should fail here and not as a puzzling mismatch below.
  ASSERT_EQ(k40.size(), 40u);
  const std::string k30(30, 'A');
  struct Case {
    const char* name;
    std::string stored;
    std::vector<KeyEvent> keys;
    std::string shown;  // the field's 30 columns before F10, without the fill
    std::string saved;
    int beeps;
  };
  // The cursor starts behind the text, so a case without Home appends. The limit of 30 is for
  // typing: a 31st character beeps and is dropped, yet saving 30 characters without a final
  // backslash stores 31. A longer stored text keeps its hidden part: 29 times Right after Home
  // reaches place 30, where 'x' replaces one character and the ten behind it stay. Place 31 is as
  // far as the cursor goes, and typing there is refused with a beep.
  const std::vector<Case> cases = {
      {"overwrite replaces the character at the cursor", "ABC\\", {Key(key::kHome), Key('x')}, "XBC\\", "XBC\\", 0},
      {"insert puts it before the cursor", "ABC\\", {Key(key::kHome), Key(key::kInsert), Key('x')}, "XABC\\", "XABC\\", 0},
      {"behind the text it is appended", "ABC\\", {Key('d')}, "ABC\\D", "ABC\\D\\", 0},
      {"the 31st character is refused", "", Script({{Key(key::kAltD)}, Typed(std::string(31, 'a'))}), k30, k30 + "\\", 1},
      {"insert refuses a 31st character anywhere", "",
       Script({Typed(std::string(30, 'a')), {Key(key::kHome), Key(key::kInsert), Key('b')}}), k30, k30 + "\\", 1},
      {"Backspace deletes left of the cursor", "ABC\\", {Key(key::kLeft), Key(key::kBackspace)}, "AB\\", "AB\\", 0},
      {"Backspace at the first place does nothing", "ABC\\", {Key(key::kHome), Key(key::kBackspace)}, "ABC\\", "ABC\\", 0},
      {"Del deletes at the cursor", "ABC\\", {Key(key::kHome), Key(key::kDel)}, "BC\\", "BC\\", 0},
      {"Del behind the text does nothing", "ABC\\", {Key(key::kDel)}, "ABC\\", "ABC\\", 0},
      {"Left stops at the first character", "ABC\\", {Key(key::kHome), Key(key::kLeft), Key('x')}, "XBC\\", "XBC\\", 0},
      {"Right stops behind the text", "ABC\\", {Key(key::kRight), Key(key::kRight), Key('x')}, "ABC\\X", "ABC\\X\\", 0},
      {"End goes behind the text", "ABC\\", {Key(key::kHome), Key(key::kEnd), Key('x')}, "ABC\\X", "ABC\\X\\", 0},
      {"Alt+D empties the field", "ABC\\", {Key(key::kAltD)}, "", "", 0},
      {"letters turn into capitals as they are typed", "", Typed("c:\\pkzip\\"), "C:\\PKZIP\\", "C:\\PKZIP\\", 0},
      {"characters above 127 are kept", "", {Key(0x84), Key(0xE1)}, "\x84\xE1", "\x84\xE1\\", 0},
      {"Enter in a field does nothing", "ABC\\", {Key(key::kEnter), Key('x')}, "ABC\\X", "ABC\\X\\", 0},
      {"Right stops at place 31 of a longer text", k40, Script({{Key(key::kHome)}, Repeat(Key(key::kRight), 35), {Key('x')}}),
       k40.substr(0, 30), k40, 1},
      {"End in a longer text stops at place 31", k40, {Key(key::kEnd), Key('x')}, k40.substr(0, 30), k40, 1},
      {"overwrite at place 30 of a longer text", k40, Script({{Key(key::kHome)}, Repeat(Key(key::kRight), 29), {Key('x')}}),
       k40.substr(0, 29) + "X", k40.substr(0, 29) + "X" + k40.substr(30), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> stored = ConfigBytes({c.stored, "", "", ""});
    WriteConfig(stored);
    // A session of its own for each case, so the snapshots and the beeps read below come from this
    // case's keys alone.
    Session run;
    ASSERT_EQ(Run(run, Script({{kCloseAbout}, c.keys, {Key(key::kF10), kCloseCheck}})), 0);
    // The last snapshot belongs to kCloseCheck and the one before it to F10, taken before that key
    // was acted on.
    const Snapshot& last = run.keys.snapshots.end()[-2];  // the form before the save
    // A text that takes up all 30 columns leaves no room for the fill.
    EXPECT_EQ(PkunzipShown(last), c.shown.size() < 30 ? Filled(c.shown) : c.shown);
    EXPECT_EQ(Focused(last.cells), "PKUNZIP");
    EXPECT_EQ(last.beeps, c.beeps);
    // The slot's bytes behind the new text keep what they held.
    EXPECT_EQ(ReadConfig(), WithTexts(stored, {c.saved, "", "", ""}));
  }
}

TEST_F(SetupTest, InsertSwitchesTheCursorBetweenALineAndAHalfBlock) {
  // No file was written first, so the field holds the default \PKZIP\. Snapshot n is the screen
  // before key n acts: number 2 shows what the first Insert did, number 3 what Home did.
  ASSERT_EQ(Run({kCloseAbout, Key(key::kInsert), Key(key::kHome), Key(key::kInsert), Key(key::kEsc)}), 0);
  EXPECT_EQ(keys.snapshots[1].cursor_shape, crt::CursorShape::kUnderline);
  EXPECT_EQ(keys.snapshots[2].cursor_shape, crt::CursorShape::kHalfBlock);
  EXPECT_EQ(keys.snapshots[2].cursor_x, 40);
  EXPECT_EQ(keys.snapshots[3].cursor_x, 33);
  EXPECT_EQ(keys.snapshots[4].cursor_shape, crt::CursorShape::kUnderline);
}

TEST_F(SetupTest, EachWayToEndTheRunAndWhatItDoesToTheFile) {
  // Texts another program wrote: lower case, without the final backslash, one empty; the
  // slots' bytes behind the texts hold 0xEE.
  const auto stored = ConfigBytes({"c:\\pkzip", "c:\\arj", "", "d:\\bbs\\data"}, 0xEE);
  // Each added backslash takes the place of one 0xEE byte: c:\pkzip grows from 8 to 9 characters.
  // The empty text gets none.
  const auto saved = ConfigBytes({"C:\\PKZIP\\", "C:\\ARJ\\", "", "D:\\BBS\\DATA\\"}, 0xEE);
  struct Case {
    const char* name;
    std::vector<KeyEvent> keys;
    bool saves;
  };
  // Tab goes through the four fields and then OkButton, CancelButton and HelpButton, so 4, 5 and 6
  // tabs reach the buttons. F10 saves even with the focus on HelpButton.
  const std::vector<Case> cases = {
      {"Enter on OkButton", Script({Repeat(Key(key::kTab), 4), {Key(key::kEnter)}}), true},
      {"a click on OkButton", {Click(27, 17)}, true},
      {"Alt+O", {Key(key::kAltO)}, true},
      {"F10", {Key(key::kF10)}, true},
      {"F10 on HelpButton", Script({Repeat(Key(key::kTab), 6), {Key(key::kF10)}}), true},
      {"Enter on CancelButton", Script({Repeat(Key(key::kTab), 5), {Key(key::kEnter)}}), false},
      {"a click on CancelButton", {Click(35, 17)}, false},
      {"Alt+C", {Key(key::kAltC)}, false},
      {"Esc", {Key(key::kEsc)}, false},
      {"a click on the close icon", {Click(13, 5)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteConfig(stored);
    Session run;
    // Only a save is followed by the window with the path check, which needs a key of its own;
    // after a cancel the run ends without asking for another.
    ASSERT_EQ(Run(run, Script({{kCloseAbout}, c.keys, Repeat(kCloseCheck, c.saves ? 1 : 0)})), 0);
    // After a cancel the file must still have its lower case and its missing backslashes, although
    // the form showed the texts changed.
    EXPECT_EQ(ReadConfig(), c.saves ? saved : stored);
    // Shown with the backslash added, in capitals.
    EXPECT_EQ(RowText(run.keys.snapshots[1].cells, 33, 9, 10), "C:\\PKZIP\\\xB2");
  }
}

TEST_F(SetupTest, PgDnAndPgUpDropTheEditsAndKeepTheFocus) {
  // Alt+D empties the first field and "zz" goes into the second, so a reload has an edit to drop
  // in both.
  ASSERT_EQ(Run(Script({{kCloseAbout, Key(key::kAltD), Key(key::kTab)},
                        Typed("zz"),
                        {Key(key::kPgDn)},
                        Typed("q"),
                        {Key(key::kPgUp), Key(key::kF10), kCloseCheck}})),
            0);
  const std::vector<Snapshot>& s = keys.snapshots;
  // Ten keys, ten snapshots: 5 is the screen before PgDn, 6 after it, 7 after "q", 8 after PgUp.
  // Another key in the script shifts all these numbers.
  ASSERT_EQ(s.size(), 10u);
  EXPECT_EQ(RowText(s[5].cells, 33, 10, 7), "\\ARJ\\ZZ");
  // After PgDn: the stored texts again, the focus and its cursor behind the text in ArjField.
  EXPECT_EQ(PkunzipShown(s[6]), Filled("\\PKZIP\\"));
  // The sixth column is fill again, so the typed ZZ is really gone and not just overwritten in
  // part.
  EXPECT_EQ(RowText(s[6].cells, 33, 10, 6), "\\ARJ\\\xB2");
  EXPECT_EQ(Focused(s[6].cells), "ARJ");
  EXPECT_EQ(s[6].cursor_x, 38);
  EXPECT_EQ(s[6].cursor_y, 10);
  EXPECT_EQ(RowText(s[7].cells, 33, 10, 6), "\\ARJ\\Q");
  EXPECT_EQ(RowText(s[8].cells, 33, 10, 6), "\\ARJ\\\xB2");
  // F10 saves what the last reload brought back, so neither the emptied PKUNZIP nor the "Q"
  // reaches the file.
  EXPECT_EQ(ReadConfig(), ConfigBytes(kDefaultTexts));
}

}  // namespace
}  // namespace setup_test
