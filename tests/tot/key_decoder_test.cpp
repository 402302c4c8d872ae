// The terminal's bytes as keys: sequences of xterm, tmux and the Linux console, SGR mouse
// reports, ESC alone and ESC with a letter, and UTF-8 characters as CP437 bytes.

#include "tot/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tot {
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

struct Case {
  std::string bytes;
  bool final;
  DecodeStatus status;
  std::size_t length;
  KeyEvent event;
};

TEST(KeyDecoderTest, DecodesTheKeysTheToolkitNames) {
  const SequenceTable table(CommonSequences());
  const std::vector<Case> cases = {
      // As probed under tmux.
      {"\x1bOP", false, DecodeStatus::kKey, 3, Key(key::kF1)},
      {"\x1b[21~", false, DecodeStatus::kKey, 5, Key(key::kF10)},
      {"\x1b[Z", false, DecodeStatus::kKey, 3, Key(key::kShiftTab)},
      {"\x1b[1~", false, DecodeStatus::kKey, 4, Key(key::kHome)},
      {"\x1b[4~", false, DecodeStatus::kKey, 4, Key(key::kEnd)},
      {"\x1b[5~", false, DecodeStatus::kKey, 4, Key(key::kPgUp)},
      {"\x1b[6~", false, DecodeStatus::kKey, 4, Key(key::kPgDn)},
      {"\x1b[2~", false, DecodeStatus::kKey, 4, Key(key::kInsert)},
      {"\x1b[3~", false, DecodeStatus::kKey, 4, Key(key::kDel)},
      {"\x1b[A", false, DecodeStatus::kKey, 3, Key(key::kUp)},
      {"\x1bOB", false, DecodeStatus::kKey, 3, Key(key::kDown)},
      {"\x1b[D", false, DecodeStatus::kKey, 3, Key(key::kLeft)},
      {"\x1bOC", false, DecodeStatus::kKey, 3, Key(key::kRight)},
      {"\x1b[15;5~", false, DecodeStatus::kKey, 7, Key(key::kCtrlF5)},
      // xterm's Home/End and the Linux console's F1.
      {"\x1b[H", false, DecodeStatus::kKey, 3, Key(key::kHome)},
      {"\x1b[F", false, DecodeStatus::kKey, 3, Key(key::kEnd)},
      {"\x1b[[A", false, DecodeStatus::kKey, 4, Key(key::kF1)},
      // Single bytes.
      {"\x7f", false, DecodeStatus::kKey, 1, Key(key::kBackspace)},
      {"\x08", false, DecodeStatus::kKey, 1, Key(key::kBackspace)},
      {"\r", false, DecodeStatus::kKey, 1, Key(key::kEnter)},
      {"\t", false, DecodeStatus::kKey, 1, Key(key::kTab)},
      {"a", false, DecodeStatus::kKey, 1, Key('a')},
      {"\\x", false, DecodeStatus::kKey, 1, Key('\\')},
      // ESC waits for what may follow; alone it is Esc, with a letter Alt+letter.
      {"\x1b", false, DecodeStatus::kNeedMore, 0, {}},
      {"\x1b", true, DecodeStatus::kKey, 1, Key(key::kEsc)},
      {"\x1bO", false, DecodeStatus::kNeedMore, 0, {}},
      {"\x1bO", true, DecodeStatus::kKey, 2, Key(key::kAltO)},
      {"\x1bo", false, DecodeStatus::kKey, 2, Key(key::kAltO)},
      {"\x1b" "c", false, DecodeStatus::kKey, 2, Key(key::kAltC)},
      {"\x1bH", false, DecodeStatus::kKey, 2, Key(key::kAltH)},
      {"\x1b" "d", false, DecodeStatus::kKey, 2, Key(key::kAltD)},
      {"\x1bOx", false, DecodeStatus::kKey, 2, Key(key::kAltO)},
      {"\x1b\x1b", false, DecodeStatus::kKey, 1, Key(key::kEsc)},
      {"\x1b[2", false, DecodeStatus::kNeedMore, 0, {}},
      {"\x1b[", true, DecodeStatus::kKey, 1, Key(key::kEsc)},
      // Sequences of keys the toolkit has no code for are skipped whole.
      {"\x1b[1;5Ax", false, DecodeStatus::kIgnored, 6, {}},
      {"\x1b[99~", false, DecodeStatus::kIgnored, 5, {}},
      // SGR mouse: a left press at column 35, row 13; releases, other buttons and the wheel
      // mean nothing.
      {"\x1b[<0;35;13M", false, DecodeStatus::kKey, 11, Click(35, 13)},
      {"\x1b[<16;1;2M", false, DecodeStatus::kKey, 10, Click(1, 2)},
      {"\x1b[<0;35;13m", false, DecodeStatus::kIgnored, 11, {}},
      {"\x1b[<2;35;13M", false, DecodeStatus::kIgnored, 11, {}},
      {"\x1b[<64;35;13M", false, DecodeStatus::kIgnored, 12, {}},
      {"\x1b[<32;35;13M", false, DecodeStatus::kIgnored, 12, {}},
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

TEST(KeyDecoderTest, TerminalDatabaseSequencesAreAddedToTheTable) {
  SequenceTable table(CommonSequences());
  table.Add("\x1b[[J", key::kF10);  // a form no built-in table knows
  EXPECT_EQ(DecodeKey("\x1b[[J", table, false).event, Key(key::kF10));
  EXPECT_EQ(DecodeKey("\x1b[[", table, false).status, DecodeStatus::kNeedMore);
}

TEST(KeyDecoderTest, AltLettersAreBiosScanCodesPlus256) {
  EXPECT_EQ(AltLetterCode('O'), 280);
  EXPECT_EQ(AltLetterCode('d'), 288);
  EXPECT_EQ(AltLetterCode('H'), 291);
  EXPECT_EQ(AltLetterCode('c'), 302);
  EXPECT_EQ(AltLetterCode('Q'), 256 + 16);
  EXPECT_EQ(AltLetterCode('M'), 256 + 50);
  EXPECT_EQ(AltLetterCode('1'), 0);
}

}  // namespace
}  // namespace tot
