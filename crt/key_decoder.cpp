#include "crt/key_decoder.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "common/ascii_case.h"
#include "crt/cp437.h"

namespace crt {

namespace {

constexpr char kEscape = '\x1b';

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

Decoded KeyOf(int code, std::size_t length) { return {DecodeStatus::kKey, length, Key(code)}; }
Decoded Ignore(std::size_t length) { return {DecodeStatus::kIgnored, length, {}}; }
Decoded NeedMore() { return {DecodeStatus::kNeedMore, 0, {}}; }
Decoded Refuse(std::size_t length) { return {DecodeStatus::kKey, length, Refused()}; }
// A known sequence for a key the toolkit has no code for (Ctrl+Up, Ctrl+Shift+F1) is dropped.
Decoded KeyOrIgnore(int code, std::size_t length) { return code != 0 ? KeyOf(code, length) : Ignore(length); }

// xterm's modifier parameter: 1 plus Shift 1, Alt 2, Ctrl 4. A combination of two, or Meta,
// has no BIOS code: it comes back as nothing.
std::optional<Modifier> ModifierOf(int parameter) {
  switch (parameter) {
    case 0:
    case 1: return Modifier::kNone;
    case 2: return Modifier::kShift;
    case 3: return Modifier::kAlt;
    case 5: return Modifier::kCtrl;
    default: return std::nullopt;
  }
}

int FunctionKey(int number, std::optional<Modifier> modifier) {
  return modifier ? FunctionKeyCode(number, *modifier) : 0;
}

// The keys of the editing and cursor block, which count only without a modifier.
int PlainKey(int code, std::optional<Modifier> modifier) {
  return modifier == Modifier::kNone ? code : 0;
}

// The numbers of CSI n ~: the editing keys (VT220 and rxvt), F1 to F12 (xterm numbers F1 to
// F4 11 to 14, as rxvt sends them), and 25 to 34, which the Linux console and rxvt send for
// Shift+F3 to Shift+F10 (as F13 to F20; their Shift+F1 and Shift+F2 are F11 and F12).
int TildeKey(int number, std::optional<Modifier> modifier) {
  switch (number) {
    case 1:
    case 7: return PlainKey(key::kHome, modifier);
    case 2: return PlainKey(key::kInsert, modifier);
    case 3: return PlainKey(key::kDel, modifier);
    case 4:
    case 8: return PlainKey(key::kEnd, modifier);
    case 5: return PlainKey(key::kPgUp, modifier);
    case 6: return PlainKey(key::kPgDn, modifier);
    case 11: case 12: case 13: case 14: case 15: return FunctionKey(number - 10, modifier);
    case 17: case 18: case 19: case 20: case 21: return FunctionKey(number - 11, modifier);
    case 23: case 24: return FunctionKey(number - 12, modifier);
    case 25: case 26: return modifier == Modifier::kNone ? FunctionKeyCode(number - 22, Modifier::kShift) : 0;
    case 28: case 29: return modifier == Modifier::kNone ? FunctionKeyCode(number - 23, Modifier::kShift) : 0;
    case 31: case 32: case 33: case 34:
      return modifier == Modifier::kNone ? FunctionKeyCode(number - 24, Modifier::kShift) : 0;
    default: return 0;
  }
}

// The letter endings of CSI and SS3: cursor keys, Home and End, F1 to F4 (SS3 P to S, or CSI
// 1;m P to S with a modifier), Shift+Tab.
int LetterKey(char final, std::optional<Modifier> modifier) {
  switch (final) {
    case 'A': return PlainKey(key::kUp, modifier);
    case 'B': return PlainKey(key::kDown, modifier);
    case 'C': return PlainKey(key::kRight, modifier);
    case 'D': return PlainKey(key::kLeft, modifier);
    case 'H': return PlainKey(key::kHome, modifier);
    case 'F': return PlainKey(key::kEnd, modifier);
    case 'P': case 'Q': case 'R': case 'S': return FunctionKey(final - 'P' + 1, modifier);
    case 'Z': return PlainKey(key::kShiftTab, modifier);
    default: return 0;
  }
}

// xterm's SGR mouse report (mode 1006): CSI < button ; column ; row, then M for a press or a
// motion and m for a release; columns and rows count from 1. Button 0 is the left one; bits
// 4, 8 and 16 are Shift, Meta and Ctrl, 32 motion (with button-event tracking, mode 1002,
// motion while a button is held), 64 and up the wheel and extra buttons.
Decoded DecodeSgrMouse(std::string_view bytes, bool final) {
  int values[3] = {0, 0, 0};
  int index = 0;
  for (std::size_t i = 3; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (IsDigit(c)) {
      values[index] = std::min(values[index] * 10 + (c - '0'), 100000);
    } else if (c == ';' && index < 2) {
      ++index;
    } else if ((c == 'M' || c == 'm') && index == 2) {
      const int button = values[0] & ~(4 | 8 | 16);
      const int x = values[1], y = values[2];
      if (c == 'm') return button == 0 ? Decoded{DecodeStatus::kKey, i + 1, Release(x, y)} : Ignore(i + 1);
      if (button == 0) return {DecodeStatus::kKey, i + 1, Click(x, y)};
      if (button == 32) return {DecodeStatus::kKey, i + 1, Drag(x, y)};
      return Ignore(i + 1);
    } else {
      return Ignore(i);
    }
  }
  return final ? Ignore(bytes.size()) : NeedMore();
}

// The parameters of a sequence as numbers; false when they are not plain digits and
// semicolons (a private form such as CSI ? ... that no key sends).
bool Parameters(std::string_view text, int (&values)[2], int& count) {
  count = 0;
  values[0] = values[1] = 0;
  if (text.empty()) return true;
  count = 1;
  for (char c : text) {
    if (c == ';') {
      if (++count > 2) return false;
    } else if (IsDigit(c)) {
      int& value = values[count - 1];
      value = std::min(value * 10 + (c - '0'), 10000);
    } else {
      return false;
    }
  }
  return true;
}

// ECMA-48 control sequence: CSI, parameter bytes 0x30-0x3F, intermediates 0x20-0x2F, one
// final byte 0x40-0x7E. rxvt ends its modified keys with $ (Shift), ^ (Ctrl) or @
// (Ctrl+Shift) instead. The Linux console sends F1 to F5 as CSI [ A to E.
Decoded DecodeCsi(std::string_view bytes, bool final) {
  if (bytes.size() == 2) return final ? Ignore(2) : NeedMore();  // Alt+[
  if (bytes[2] == '<') return DecodeSgrMouse(bytes, final);
  if (bytes[2] == '[') {
    if (bytes.size() == 3) return final ? Ignore(3) : NeedMore();
    const char c = bytes[3];
    return c >= 'A' && c <= 'E' ? KeyOf(FunctionKeyCode(c - 'A' + 1), 4) : Ignore(4);
  }
  std::size_t i = 2;
  while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
  const std::string_view parameters = bytes.substr(2, i - 2);
  if (i < bytes.size() && !parameters.empty() && (bytes[i] == '$' || bytes[i] == '^' || bytes[i] == '@')) {
    int values[2];
    int count;
    if (!Parameters(parameters, values, count) || count != 1) return Ignore(i + 1);
    const Modifier modifier = bytes[i] == '$' ? Modifier::kShift : Modifier::kCtrl;
    if (bytes[i] == '@') return Ignore(i + 1);
    return KeyOrIgnore(TildeKey(values[0], modifier), i + 1);
  }
  bool intermediate = false;
  while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) {
    intermediate = true;
    ++i;
  }
  if (i == bytes.size()) return final ? Ignore(i) : NeedMore();
  const auto end = static_cast<unsigned char>(bytes[i]);
  // A byte that cannot stand in a sequence cut it short: what came before it is dropped, and
  // the byte is read on its own.
  if (end < 0x40 || end > 0x7E) return Ignore(i);
  int values[2];
  int count;
  if (intermediate || !Parameters(parameters, values, count)) return Ignore(i + 1);
  const std::optional<Modifier> modifier = ModifierOf(count == 2 ? values[1] : 1);
  if (end == '~') return KeyOrIgnore(TildeKey(values[0], modifier), i + 1);
  // CSI 1 ; m letter, or the letter alone.
  if (count == 2 && values[0] != 1) return Ignore(i + 1);
  if (count == 1) return Ignore(i + 1);  // CSI n letter is no key
  return KeyOrIgnore(LetterKey(static_cast<char>(end), modifier), i + 1);
}

// SS3: ESC O and one final byte, after an optional modifier digit (older xterms: ESC O 5 P).
// ESC O alone is Alt+O.
Decoded DecodeSs3(std::string_view bytes, bool final) {
  if (bytes.size() == 2) return final ? KeyOf(AltLetterCode('O'), 2) : NeedMore();
  std::size_t i = 2;
  std::optional<Modifier> modifier = Modifier::kNone;
  if (IsDigit(bytes[i])) {
    modifier = ModifierOf(bytes[i] - '0');
    if (++i == bytes.size()) return final ? Ignore(i) : NeedMore();
  }
  const auto end = static_cast<unsigned char>(bytes[i]);
  if (end < 0x20) return i == 2 ? KeyOf(AltLetterCode('O'), 2) : Ignore(i);  // Alt+O, then a control key
  if (end < 0x40 || end > 0x7E) return Ignore(i + 1);
  return KeyOrIgnore(LetterKey(static_cast<char>(end), modifier), i + 1);
}

Decoded DecodeEscape(std::string_view bytes, const SequenceTable& table, bool final);

// The Alt form of a function key: F1 to F12 without another modifier.
int AltOf(int code) {
  for (int number = 1; number <= 12; ++number)
    if (code == FunctionKeyCode(number)) return FunctionKeyCode(number, Modifier::kAlt);
  return 0;
}

// ESC ESC: rxvt sends Alt with a key as ESC before the key's sequence. Two ESCs alone are
// Esc twice.
Decoded DecodeEscapeTwice(std::string_view bytes, const SequenceTable& table, bool final) {
  const std::string_view inner = bytes.substr(1);
  if (inner.size() == 1) return final ? KeyOf(key::kEsc, 1) : NeedMore();
  if (inner[1] != '[' && inner[1] != 'O') return KeyOf(key::kEsc, 1);
  const Decoded decoded = DecodeEscape(inner, table, final);
  if (decoded.status == DecodeStatus::kNeedMore) return decoded;
  if (decoded.status == DecodeStatus::kKey && !decoded.event.refused && decoded.event.code < key::kLeftClick)
    return KeyOrIgnore(AltOf(decoded.event.code), decoded.length + 1);
  return Ignore(decoded.length + 1);
}

// A character above 127 arrives as UTF-8; it is the CP437 byte that shows the same sign.
Decoded DecodeUtf8(std::string_view bytes, bool final) {
  auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
  if (length == 0) return Refuse(1);
  char32_t code_point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return final ? Refuse(bytes.size()) : NeedMore();
    auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return Refuse(i);
    code_point = (code_point << 6) | (next & 0x3F);
  }
  std::optional<std::uint8_t> cp437 = code_point >= 0x80 ? crt::UnicodeToCp437(code_point) : std::nullopt;
  if (!cp437 || *cp437 < 0x20) return Refuse(length);
  return KeyOf(*cp437, length);
}

Decoded DecodeEscape(std::string_view bytes, const SequenceTable& table, bool final) {
  if (bytes.size() == 1) return final ? KeyOf(key::kEsc, 1) : NeedMore();
  const SequenceTable::Lookup found = table.Find(bytes);
  if (found.match == SequenceTable::Match::kExact) return KeyOf(found.code, found.length);
  if (found.match == SequenceTable::Match::kPrefix && !final) return NeedMore();
  const char second = bytes[1];
  if (second == '[') return DecodeCsi(bytes, final);
  if (second == 'O') return DecodeSs3(bytes, final);
  if (second == kEscape) return DecodeEscapeTwice(bytes, table, final);
  if (IsLetter(second)) return KeyOf(AltLetterCode(second), 2);
  // Alt with a character that has no Alt code here (a digit, Enter, a sign): nothing. With a
  // UTF-8 character, the whole character goes.
  if (static_cast<unsigned char>(second) >= 0x80) {
    const Decoded character = DecodeUtf8(bytes.substr(1), final);
    if (character.status == DecodeStatus::kNeedMore) return character;
    return Ignore(character.length + 1);
  }
  return Ignore(2);
}

}  // namespace

int AltLetterCode(char letter) {
  // BIOS scan codes of the letter keys, by keyboard row.
  static constexpr std::string_view kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr int kFirstScan[] = {16, 30, 44};
  const char upper = common::AsciiUpper(letter);
  for (int row = 0; row < 3; ++row) {
    std::size_t at = kRows[row].find(upper);
    if (at != std::string_view::npos) return 256 + kFirstScan[row] + static_cast<int>(at);
  }
  return 0;
}

int FunctionKeyCode(int number, Modifier modifier) {
  // BIOS scan codes: F1 to F10 are 59 to 68, with Shift 84 to 93, Ctrl 94 to 103, Alt 104 to
  // 113; F11 and F12 are 133 and 134, with Shift 135 and 136, Ctrl 137 and 138, Alt 139 and 140.
  if (number < 1 || number > 12) return 0;
  static constexpr int kLow[] = {59, 84, 94, 104};
  static constexpr int kHigh[] = {133, 135, 137, 139};
  const auto m = static_cast<std::size_t>(modifier);
  return 256 + (number <= 10 ? kLow[m] + number - 1 : kHigh[m] + number - 11);
}

SequenceTable::SequenceTable(std::vector<KeySequence> sequences) : sequences_(std::move(sequences)) {}

void SequenceTable::Add(std::string_view bytes, int code) {
  if (!bytes.empty()) sequences_.push_back({std::string(bytes), code});
}

SequenceTable::Lookup SequenceTable::Find(std::string_view bytes) const {
  Lookup found;
  for (const KeySequence& sequence : sequences_) {
    if (bytes.starts_with(sequence.bytes)) {
      if (sequence.bytes.size() > found.length) found = {Match::kExact, sequence.code, sequence.bytes.size()};
    } else if (found.match == Match::kNone && std::string_view(sequence.bytes).starts_with(bytes)) {
      found.match = Match::kPrefix;
    }
  }
  return found;
}

Decoded DecodeKey(std::string_view bytes, const SequenceTable& table, bool final) {
  auto first = static_cast<unsigned char>(bytes[0]);
  if (first == 0x1b) return DecodeEscape(bytes, table, final);
  if (first == 0x7F || first == 0x08) return KeyOf(key::kBackspace, 1);
  if (first == 0x0D || first == 0x0A) return KeyOf(key::kEnter, 1);
  if (first < 0x80) return KeyOf(first, 1);
  return DecodeUtf8(bytes, final);
}

}  // namespace crt
