/*
 * Reads the mode word into one byte and maps that byte to the rule that updates a description. The
 * rule is picked once, in the constructor; Update only calls through the stored pointer, or
 * reports the entry unchanged where there is none.
 */
#include "tunelore/process_mode.h"

#include <cstdint>
#include <string>

#include "tunelore/description_update.h"

namespace tunelore {

namespace {

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  // In decimal, "A" has the value 10 and is refused here; a character that is no digit stays -1.
  return v < base ? v : -1;
}

}  // namespace

std::uint8_t ParseProcessMode(std::string_view word) {
  bool negative = false;
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
    negative = word[0] == '-';
    word.remove_prefix(1);
  }
  int base = 10;
  if (!word.empty() && word[0] == '$') {
    base = 16;
    word.remove_prefix(1);
  }
  if (word.empty()) return 0;

  // Decimal must stay within the signed 32-bit range; hexadecimal may use all 32 bits.
  const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
  std::uint64_t value = 0;
  for (char c : word) {
    int d = DigitValue(c, base);
    if (d < 0) return 0;
    value = value * base + static_cast<unsigned>(d);
    // Checked after each digit, so value stays within 32 bits and the next multiplication cannot
    // overflow 64.
    if (value > limit) return 0;
  }
  std::uint32_t bits = static_cast<std::uint32_t>(value);
  if (negative) bits = 0u - bits;
  // So "260" gives mode 4, and "-1" gives 255, which writes nothing.
  return static_cast<std::uint8_t>(bits & 0xFF);
}

ProcessMode::ProcessMode(std::uint8_t number) : number_(number), rule_(nullptr) {
  // The order is the mode numbering: mode 1 takes the first rule.
  constexpr Rule kRules[] = {AddSummaryBesideOthers, AddSummaryOverLast, ReplaceDescription, WriteModLines};
  if (number >= 1 && number <= 4) rule_ = kRules[number - 1];
}

EntryResult ProcessMode::Update(Program& program, const Entry& entry, const common::Text& summary_line,
                                const modules::ModSummary& summary) const {
  if (rule_ == nullptr) return {Outcome::kUnchanged, "process mode " + std::to_string(number_) + " writes nothing"};
  return rule_(program, entry, summary_line, summary);
}

}  // namespace tunelore
