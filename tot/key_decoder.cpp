#include "tot/key_decoder.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "crt/cp437.h"

namespace tot {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

Decoded KeyOf(int code, std::size_t length) { return {DecodeStatus::kKey, length, Key(code)}; }
Decoded Ignore(std::size_t length) { return {DecodeStatus::kIgnored, length, {}}; }
Decoded NeedMore() { return {DecodeStatus::kNeedMore, 0, {}}; }
Decoded Refuse(std::size_t length) { return {DecodeStatus::kKey, length, Refused()}; }

// An ESC whose sequence never finished: ESC and a letter is Alt+letter, else ESC is Esc and
// what follows it is read on its own.
Decoded DecideEscape(std::string_view bytes) {
  if (bytes.size() >= 2 && IsLetter(bytes[1])) return KeyOf(AltLetterCode(bytes[1]), 2);
  return KeyOf(key::kEsc, 1);
}

// xterm's SGR mouse report (mode 1006): CSI < button ; column ; row, then M for a press and m
// for a release; columns and rows count from 1. Button 0 is the left one; bits 4, 8 and 16
// are Shift, Meta and Ctrl, 32 motion, 64 and up the wheel and extra buttons.
Decoded DecodeSgrMouse(std::string_view bytes, bool final) {
  int values[3] = {0, 0, 0};
  int index = 0;
  for (std::size_t i = 3; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c >= '0' && c <= '9') {
      values[index] = std::min(values[index] * 10 + (c - '0'), 100000);
    } else if (c == ';' && index < 2) {
      ++index;
    } else if ((c == 'M' || c == 'm') && index == 2) {
      int button = values[0] & ~(4 | 8 | 16);
      if (c == 'M' && button == 0) return {DecodeStatus::kKey, i + 1, Click(values[1], values[2])};
      return Ignore(i + 1);
    } else {
      return Ignore(i + 1);
    }
  }
  return final ? Ignore(bytes.size()) : NeedMore();
}

// ECMA-48 control sequence: CSI, parameter bytes 0x30-0x3F, intermediates 0x20-0x2F, one
// final byte 0x40-0x7E. Unknown ones are skipped whole.
Decoded SkipControlSequence(std::string_view bytes, bool final) {
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x40 && c <= 0x7E) return Ignore(i + 1);
    if (c < 0x20 || c > 0x3F) return DecideEscape(bytes);
  }
  return final ? DecideEscape(bytes) : NeedMore();
}

Decoded DecodeEscape(std::string_view bytes, const SequenceTable& table, bool final) {
  if (bytes.size() == 1) return final ? KeyOf(key::kEsc, 1) : NeedMore();
  if (bytes.starts_with("\x1b[<")) return DecodeSgrMouse(bytes, final);
  SequenceTable::Lookup found = table.Find(bytes);
  if (found.match == SequenceTable::Match::kExact) return KeyOf(found.code, found.length);
  if (found.match == SequenceTable::Match::kPrefix) return final ? DecideEscape(bytes) : NeedMore();
  if (bytes[1] == '[') return SkipControlSequence(bytes, final);
  return DecideEscape(bytes);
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

}  // namespace

int AltLetterCode(char letter) {
  // BIOS scan codes of the letter keys, by keyboard row.
  static constexpr std::string_view kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr int kFirstScan[] = {16, 30, 44};
  char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
  for (int row = 0; row < 3; ++row) {
    std::size_t at = kRows[row].find(upper);
    if (at != std::string_view::npos) return 256 + kFirstScan[row] + static_cast<int>(at);
  }
  return 0;
}

std::vector<KeySequence> CommonSequences() {
  return {
      {"\x1bOP", key::kF1},       {"\x1b[11~", key::kF1},    {"\x1b[[A", key::kF1},
      {"\x1b[21~", key::kF10},    {"\x1b[Z", key::kShiftTab}, {"\x1b[1~", key::kHome},
      {"\x1b[7~", key::kHome},    {"\x1b[H", key::kHome},    {"\x1bOH", key::kHome},
      {"\x1b[4~", key::kEnd},     {"\x1b[8~", key::kEnd},    {"\x1b[F", key::kEnd},
      {"\x1bOF", key::kEnd},      {"\x1b[5~", key::kPgUp},   {"\x1b[6~", key::kPgDn},
      {"\x1b[2~", key::kInsert},  {"\x1b[3~", key::kDel},    {"\x1b[A", key::kUp},
      {"\x1b[B", key::kDown},     {"\x1b[C", key::kRight},   {"\x1b[D", key::kLeft},
      {"\x1bOA", key::kUp},       {"\x1bOB", key::kDown},    {"\x1bOC", key::kRight},
      {"\x1bOD", key::kLeft},     {"\x1b[15;5~", key::kCtrlF5},
  };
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

}  // namespace tot
