// The terminal's bytes as keys: the sequences of each terminal family, SGR mouse reports, ESC
// alone and with a character, unknown sequences, and UTF-8 characters as CP437 bytes.

#include "crt/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace crt {
namespace {

std::string Shown(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) out += "ESC ";
    else if (c < 0x20 || c >= 0x7F) out += "\\x" + std::to_string(c) + " ";
    else out += std::string(1, static_cast<char>(c)) + " ";
  }
  return out;
}

constexpr int kNoKey = -1;

struct KeyCase {
  std::string bytes;
  int code;  // kNoKey: taken whole, no key
};

int F(int number, Modifier modifier = Modifier::kNone) { return FunctionKeyCode(number, modifier); }
constexpr Modifier kShift = Modifier::kShift, kCtrl = Modifier::kCtrl, kAlt = Modifier::kAlt;

// Each complete sequence is taken whole, in one piece, as the terminal writes it.
void ExpectKeys(const std::vector<KeyCase>& cases) {
  const SequenceTable no_terminal_database;
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(Shown(c.bytes));
    const Decoded decoded = DecodeKey(c.bytes, no_terminal_database, false);
    EXPECT_EQ(decoded.length, c.bytes.size());
    if (c.code == kNoKey) {
      EXPECT_EQ(decoded.status, DecodeStatus::kIgnored);
    } else {
      EXPECT_EQ(decoded.status, DecodeStatus::kKey);
      EXPECT_EQ(decoded.event, Key(c.code));
    }
  }
}

TEST(KeyDecoderTest, XtermAndTmux) {
  ExpectKeys({
      {"\x1bOP", F(1)}, {"\x1bOQ", F(2)}, {"\x1bOR", F(3)}, {"\x1bOS", F(4)},
      {"\x1b[15~", F(5)}, {"\x1b[17~", F(6)}, {"\x1b[18~", F(7)}, {"\x1b[19~", F(8)},
      {"\x1b[20~", F(9)}, {"\x1b[21~", F(10)}, {"\x1b[23~", F(11)}, {"\x1b[24~", F(12)},
      {"\x1b[1;2P", F(1, kShift)}, {"\x1b[1;2S", F(4, kShift)}, {"\x1b[15;2~", F(5, kShift)},
      {"\x1b[24;2~", F(12, kShift)},
      {"\x1b[1;5P", F(1, kCtrl)}, {"\x1b[1;5Q", F(2, kCtrl)}, {"\x1b[15;5~", key::kCtrlF5},
      {"\x1b[21;5~", F(10, kCtrl)}, {"\x1b[24;5~", F(12, kCtrl)},
      {"\x1b[1;3P", F(1, kAlt)}, {"\x1b[1;3R", F(3, kAlt)}, {"\x1b[19;3~", F(8, kAlt)},
      {"\x1b[23;3~", F(11, kAlt)},
      {"\x1bO5P", F(1, kCtrl)},  // older xterms put the modifier after SS3
      {"\x1b[A", key::kUp}, {"\x1b[B", key::kDown}, {"\x1b[C", key::kRight}, {"\x1b[D", key::kLeft},
      {"\x1bOA", key::kUp}, {"\x1bOD", key::kLeft},  // application cursor mode
      {"\x1b[H", key::kHome}, {"\x1b[F", key::kEnd}, {"\x1bOH", key::kHome}, {"\x1bOF", key::kEnd},
      {"\x1b[1~", key::kHome}, {"\x1b[4~", key::kEnd},  // tmux
      {"\x1b[2~", key::kInsert}, {"\x1b[3~", key::kDel}, {"\x1b[5~", key::kPgUp}, {"\x1b[6~", key::kPgDn},
      {"\x1b[Z", key::kShiftTab},
      {"\x1bo", key::kAltO}, {"\x1b" "c", key::kAltC}, {"\x1bH", key::kAltH}, {"\x1b" "d", key::kAltD},
      // Keys the toolkit has no code for, and sequences nobody defined: nothing, never Alt+O.
      {"\x1bOx", kNoKey}, {"\x1bO~", kNoKey}, {"\x1b[1;5A", kNoKey}, {"\x1b[1;2H", kNoKey},
      {"\x1b[1;6P", kNoKey}, {"\x1b[15;9~", kNoKey}, {"\x1b[5;5~", kNoKey}, {"\x1b[99~", kNoKey},
      {"\x1b[2A", kNoKey}, {"\x1b[?1;2c", kNoKey}, {"\x1b[>0;95;0c", kNoKey}, {"\x1b[ q", kNoKey},
      // Alt with a digit, Enter, a sign or a non-ASCII character.
      {"\x1b" "1", kNoKey}, {"\x1b" "0", kNoKey}, {"\x1b\r", kNoKey}, {"\x1b\t", kNoKey},
      {"\x1b ", kNoKey}, {"\x1b-", kNoKey}, {"\x1b\x7f", kNoKey}, {"\x1b\xc3\xa4", kNoKey},
  });
}

TEST(KeyDecoderTest, LinuxConsole) {
  ExpectKeys({
      {"\x1b[[A", F(1)}, {"\x1b[[B", F(2)}, {"\x1b[[C", F(3)}, {"\x1b[[D", F(4)}, {"\x1b[[E", F(5)},
      {"\x1b[17~", F(6)}, {"\x1b[21~", F(10)}, {"\x1b[23~", F(11)}, {"\x1b[24~", F(12)},
      // Shift+F1 and Shift+F2 arrive as F11 and F12; Shift+F3 to Shift+F10 as F13 to F20.
      {"\x1b[25~", F(3, kShift)}, {"\x1b[26~", F(4, kShift)}, {"\x1b[28~", F(5, kShift)},
      {"\x1b[29~", F(6, kShift)}, {"\x1b[31~", F(7, kShift)}, {"\x1b[34~", F(10, kShift)},
      {"\x1b[1~", key::kHome}, {"\x1b[4~", key::kEnd}, {"\x1b[A", key::kUp}, {"\x1b[2~", key::kInsert},
      {"\x1b[[F", kNoKey}, {"\x1b[[1", kNoKey}, {"\x1b[27~", kNoKey}, {"\x1b[30~", kNoKey},
  });
}

TEST(KeyDecoderTest, Rxvt) {
  ExpectKeys({
      {"\x1b[11~", F(1)}, {"\x1b[12~", F(2)}, {"\x1b[13~", F(3)}, {"\x1b[14~", F(4)},
      {"\x1b[15~", F(5)}, {"\x1b[21~", F(10)}, {"\x1b[24~", F(12)},
      {"\x1b[25~", F(3, kShift)}, {"\x1b[34~", F(10, kShift)},
      {"\x1b[23$", F(11, kShift)}, {"\x1b[24$", F(12, kShift)},
      {"\x1b[11^", F(1, kCtrl)}, {"\x1b[15^", key::kCtrlF5}, {"\x1b[21^", F(10, kCtrl)}, {"\x1b[24^", F(12, kCtrl)},
      // Alt puts ESC before the key's own sequence.
      {"\x1b\x1b[11~", F(1, kAlt)}, {"\x1b\x1b[21~", F(10, kAlt)}, {"\x1b\x1b[24~", F(12, kAlt)},
      {"\x1b\x1bOP", F(1, kAlt)},
      {"\x1b[7~", key::kHome}, {"\x1b[8~", key::kEnd},
      {"\x1b[11@", kNoKey}, {"\x1b[2^", kNoKey}, {"\x1b[a", kNoKey}, {"\x1bOa", kNoKey},
      {"\x1b\x1b[A", kNoKey}, {"\x1b\x1b[25~", kNoKey}, {"\x1b\x1b[99~", kNoKey},
  });
}

TEST(KeyDecoderTest, Screen) {
  ExpectKeys({
      {"\x1bOP", F(1)}, {"\x1bOQ", F(2)}, {"\x1bOR", F(3)}, {"\x1bOS", F(4)}, {"\x1b[15~", F(5)},
      {"\x1b[21~", F(10)}, {"\x1b[23~", F(11)}, {"\x1b[24~", F(12)},
      {"\x1b[1~", key::kHome}, {"\x1b[4~", key::kEnd}, {"\x1bOA", key::kUp}, {"\x1bOB", key::kDown},
      {"\x1b[5~", key::kPgUp}, {"\x1b[6~", key::kPgDn},
      {"\x1bOM", kNoKey}, {"\x1bOj", kNoKey}, {"\x1b[1;5D", kNoKey},
  });
}

struct Case {
  std::string bytes;
  bool final;
  DecodeStatus status;
  std::size_t length;
  KeyEvent event;
};

TEST(KeyDecoderTest, WaitsForWhatMayFollowAndDecidesWhenNothingCame) {
  const SequenceTable table;
  const std::vector<Case> cases = {
      {"\x7f", false, DecodeStatus::kKey, 1, Key(key::kBackspace)},
      {"\x08", false, DecodeStatus::kKey, 1, Key(key::kBackspace)},
      {"\r", false, DecodeStatus::kKey, 1, Key(key::kEnter)},
      {"\t", false, DecodeStatus::kKey, 1, Key(key::kTab)},
      {"a\x1b", false, DecodeStatus::kKey, 1, Key('a')},
      // ESC waits for what may follow; alone it is Esc, with a letter Alt+letter.
      {"\x1b", false, DecodeStatus::kNeedMore, 0, {}},
      {"\x1b", true, DecodeStatus::kKey, 1, Key(key::kEsc)},
      {"\x1bO", false, DecodeStatus::kNeedMore, 0, {}},
      {"\x1bO", true, DecodeStatus::kKey, 2, Key(key::kAltO)},
      {"\x1bO\r", false, DecodeStatus::kKey, 2, Key(key::kAltO)},
      {"\x1bO5", false, DecodeStatus::kNeedMore, 0, {}},
      {"\x1b\x1b", false, DecodeStatus::kNeedMore, 0, {}},
      {"\x1b\x1b", true, DecodeStatus::kKey, 1, Key(key::kEsc)},
      {"\x1b\x1bx", false, DecodeStatus::kKey, 1, Key(key::kEsc)},
      {"\x1b\x1b[1", false, DecodeStatus::kNeedMore, 0, {}},
      {"\x1b[", false, DecodeStatus::kNeedMore, 0, {}},
      {"\x1b[", true, DecodeStatus::kIgnored, 2, {}},
      {"\x1b[1;5", false, DecodeStatus::kNeedMore, 0, {}},
      {"\x1b[1;5", true, DecodeStatus::kIgnored, 5, {}},
      {"\x1b[[", false, DecodeStatus::kNeedMore, 0, {}},
      // A control byte inside a sequence cuts it: the byte is read on its own.
      {"\x1b[1\r", false, DecodeStatus::kIgnored, 3, {}},
      {"\x1b\xc3", false, DecodeStatus::kNeedMore, 0, {}},
      // SGR mouse: a left press at column 35, row 13, a motion with it held, its release;
      // other buttons, motions without a button and the wheel mean nothing.
      {"\x1b[<0;35;13M", false, DecodeStatus::kKey, 11, Click(35, 13)},
      {"\x1b[<16;1;2M", false, DecodeStatus::kKey, 10, Click(1, 2)},
      {"\x1b[<32;36;14M", false, DecodeStatus::kKey, 12, Drag(36, 14)},
      {"\x1b[<0;35;13m", false, DecodeStatus::kKey, 11, Release(35, 13)},
      {"\x1b[<2;35;13M", false, DecodeStatus::kIgnored, 11, {}},
      {"\x1b[<2;35;13m", false, DecodeStatus::kIgnored, 11, {}},
      {"\x1b[<35;35;13M", false, DecodeStatus::kIgnored, 12, {}},
      {"\x1b[<64;35;13M", false, DecodeStatus::kIgnored, 12, {}},
      {"\x1b[<0;35", false, DecodeStatus::kNeedMore, 0, {}},
      {"\x1b[<0;35", true, DecodeStatus::kIgnored, 7, {}},
      // UTF-8 above 127: the CP437 byte when the code page has the sign, else refused.
      {"\xc3\xa4", false, DecodeStatus::kKey, 2, Key(0x84)},      // ä
      {"\xc3\x9f", false, DecodeStatus::kKey, 2, Key(0xE1)},      // ß
      {"\xe2\x96\x93", false, DecodeStatus::kKey, 3, Key(0xB2)},  // ▓
      {"\xe2\x82\xac", false, DecodeStatus::kKey, 3, Refused()},  // € is not in CP437
      {"\xe2\x98\xba", false, DecodeStatus::kKey, 3, Refused()},  // ☺ is byte 1, no character key
      {"\xc3", false, DecodeStatus::kNeedMore, 0, {}},
      {"\xc3", true, DecodeStatus::kKey, 1, Refused()},
      {"\xff", false, DecodeStatus::kKey, 1, Refused()},
      {"\xc3" "a", false, DecodeStatus::kKey, 1, Refused()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Shown(c.bytes) + (c.final ? "(final)" : ""));
    const Decoded decoded = DecodeKey(c.bytes, table, c.final);
    EXPECT_EQ(decoded.status, c.status);
    EXPECT_EQ(decoded.length, c.length);
    if (c.status == DecodeStatus::kKey) {
      EXPECT_EQ(decoded.event, c.event);
    }
  }
}

TEST(KeyDecoderTest, TerminalDatabaseSequencesComeFirst) {
  SequenceTable table;
  table.Add("\x1b[[J", key::kF10);  // a form no terminal family above sends
  EXPECT_EQ(DecodeKey("\x1b[[J", table, false).event, Key(key::kF10));
  EXPECT_EQ(DecodeKey("\x1b[[", table, false).status, DecodeStatus::kNeedMore);
  EXPECT_EQ(DecodeKey("\x1b[[A", table, false).event, Key(key::kF1));
}

TEST(KeyDecoderTest, KeyCodesAreBiosScanCodesPlus256) {
  EXPECT_EQ(AltLetterCode('O'), 280);
  EXPECT_EQ(AltLetterCode('d'), 288);
  EXPECT_EQ(AltLetterCode('H'), 291);
  EXPECT_EQ(AltLetterCode('c'), 302);
  EXPECT_EQ(AltLetterCode('Q'), 256 + 16);
  EXPECT_EQ(AltLetterCode('M'), 256 + 50);
  EXPECT_EQ(AltLetterCode('1'), 0);
  EXPECT_EQ(FunctionKeyCode(1), 315);
  EXPECT_EQ(FunctionKeyCode(10), 324);
  EXPECT_EQ(FunctionKeyCode(5, Modifier::kCtrl), 354);
  EXPECT_EQ(FunctionKeyCode(1, Modifier::kShift), 256 + 84);
  EXPECT_EQ(FunctionKeyCode(10, Modifier::kAlt), 256 + 113);
  EXPECT_EQ(FunctionKeyCode(11), 256 + 133);
  EXPECT_EQ(FunctionKeyCode(12, Modifier::kShift), 256 + 136);
  EXPECT_EQ(FunctionKeyCode(11, Modifier::kCtrl), 256 + 137);
  EXPECT_EQ(FunctionKeyCode(12, Modifier::kAlt), 256 + 140);
  EXPECT_EQ(FunctionKeyCode(13), 0);
}

}  // namespace
}  // namespace crt
