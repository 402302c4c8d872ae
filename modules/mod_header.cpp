/*
 * Reduces a module's fixed header block to a ModSummary, and a summary to one line of description.
 * SummariseHeader looks at the signature first, because the layout it implies decides where the
 * song length and the orders are read. SummaryLine hands SID tunes to SidSummaryLine; for the rest
 * it builds the text behind the title and lets QuotedTitleLine fit the title into what room
 * remains. No state is kept between calls.
 */
#include "modules/mod_header.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "common/text_helpers.h"
#include "modules/sid_header.h"

namespace modules {

namespace {

constexpr std::size_t kTitleSize = 20;
constexpr std::size_t kSignatureOffset = 1080;
// A sample record keeps its volume at byte 25, so the first lies at 20 + 25 = 45 and the next at
// 75.
constexpr std::size_t kFirstVolumeOffset = 45;
constexpr std::size_t kSampleRecordSize = 30;
constexpr std::size_t kOrderTableSize = 128;

// Where the two layouts keep their fields.
struct Layout {
  std::uint8_t number;
  int sample_records;
  std::size_t song_length_offset;
  std::size_t order_table_offset;
};
// The song length follows the last sample record: 20 + 31 * 30 = 950 here, 20 + 15 * 30 = 470 in
// the short layout. The orders begin two bytes later.
constexpr Layout kLongLayout{2, 31, 950, 952};
constexpr Layout kShortLayout{1, 15, 470, 472};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view Chars(const HeaderBlock& header, std::size_t offset, std::size_t count) {
  return {reinterpret_cast<const char*>(header.data()) + offset, count};
}

// XM ("Extended Module: "), IT ("IMPM") or S3M ("SCRM" at 44): formats that real archives
// carry under .MOD names. Files packed by Pack-Ice ("Ice!", "ICE!"), PowerPacker ("PP20") or
// XPK ("XPKF") are modules only once unpacked; their bytes describe nothing.
bool HasOtherFormatMagic(const HeaderBlock& header) {
  const std::string_view start = Chars(header, 0, 4);
  return Chars(header, 0, 17) == "Extended Module: " || start == "IMPM" || start == "Ice!" ||
         start == "ICE!" || start == "PP20" || start == "XPKF" || Chars(header, 44, 4) == "SCRM";
}

}  // namespace

bool IsLongLayoutSignature(const common::ShortText<4>& signature) {
  static constexpr std::string_view kFixed[] = {
      "M.K.", "M!K!", "M&K!", "FEST", "N.T.", "PATT", "NSMS", "LARD", "FLT4", "FLT8",
      "EXO4", "EXO8", "OKTA", "OCTA", "CD61", "CD81", "FA04", "FA05", "FA06", "FA07", "FA08",
      "TDZ1", "TDZ2", "TDZ3"};
  const std::string_view s = signature.view();
  if (std::find(std::begin(kFixed), std::end(kFixed), s) != std::end(kFixed)) return true;
  // The indexing below needs all four characters.
  if (s.size() != 4) return false;
  // 1CHN to 9CHN; 10CH to 99CH and 10CN to 99CN.
  if (s[0] >= '1' && s[0] <= '9' && s.substr(1) == "CHN") return true;
  return s[0] >= '1' && s[0] <= '9' && IsDigit(s[1]) && (s.substr(2) == "CH" || s.substr(2) == "CN");
}

void TrimTitle(common::ShortText<kLineWidth>& title) {
  auto blank = [](unsigned char c) { return c == 0 || c == ' '; };
  std::size_t first = 0;
  while (first < title.size() && blank(title[first])) ++first;
  // The front is cut before the length is taken; a title of blanks alone is empty by then, and the
  // second loop does not run.
  title.Erase(0, first);
  std::size_t length = title.size();
  while (length > 0 && blank(title[length - 1])) --length;
  title.Truncate(length);
}

ModSummary SummariseHeader(const HeaderBlock& header) {
  ModSummary summary;
  summary.signature = Chars(header, kSignatureOffset, 4);
  const bool long_layout = IsLongLayoutSignature(summary.signature);
  const Layout& layout = long_layout ? kLongLayout : kShortLayout;
  // A known signature outweighs the other formats' marks: a module titled "IMPM" that carries
  // "M.K." is still described.
  summary.not_mod = !long_layout && HasOtherFormatMagic(header);
  summary.layout = layout.number;

  summary.title = Chars(header, 0, kTitleSize);
  TrimTitle(summary.title);
  summary.song_length = header[layout.song_length_offset];
  for (int k = 0; k < layout.sample_records; ++k)
    if (header[kFirstVolumeOffset + kSampleRecordSize * k] != 0) ++summary.sample_count;
  // All 128 orders count, also those behind the song length that are not played.
  const auto orders = std::span(header).subspan(layout.order_table_offset, kOrderTableSize);
  summary.highest_pattern = *std::max_element(orders.begin(), orders.end());
  return summary;
}

common::Text QuotedTitleLine(std::string_view prefix, const ModSummary& summary, std::string_view suffix) {
  // The 2 is for the quotes. With no prefix and the suffix " - IT, Length 52.  24 instruments."
  // (34 characters) the title gets 50 - 36 = 14. Where the surroundings fill the line, room is 0
  // rather than a wrapped huge number.
  const std::size_t around = prefix.size() + 2 + suffix.size();
  const std::size_t room = around < kLineWidth ? kLineWidth - around : 0;
  common::Text line(prefix);
  line += '"';
  std::string_view title = summary.title.view();
  if (title.size() > room) {
    // A cut leaves no blank at the end of the quoted title.
    title = title.substr(0, room);
    while (!title.empty() && (title.back() == ' ' || title.back() == '\0')) title.remove_suffix(1);
  }
  line += title;
  line += '"';
  line += suffix;
  return line;
}

common::Text SummaryLine(const ModSummary& summary) {
  if (summary.sid) return SidSummaryLine(summary);
  common::Text tail(" - ");
  if (!summary.format.empty()) {
    tail += summary.format;
    tail += ", ";
  }
  tail += "Length ";
  tail += common::IntToText(static_cast<std::int16_t>(summary.song_length));
  tail += ".  ";
  // MOD headers leave instrument_count at 0 and so show their samples.
  if (summary.instrument_count > 0) {
    tail += common::IntToText(static_cast<std::int16_t>(summary.instrument_count));
    tail += " instruments.";
  } else {
    tail += common::IntToText(static_cast<std::int16_t>(summary.sample_count));
    tail += " samples.";
  }
  return QuotedTitleLine("", summary, tail.view());
}

}  // namespace modules
