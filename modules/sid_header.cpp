/*
 * Takes a SID tune's header apart by fixed offsets and words its contents for display.
 * ReadSidHeader yields a SidTune or nothing; SummariseSid puts the tune, with song lengths its
 * caller supplies, into a ModSummary; SidSummaryLine and SidLines turn that summary into text. The
 * last two dereference summary.sid unchecked, so they must be given a summary whose sid is set.
 */
#include "modules/sid_header.h"

#include <string_view>

#include "crt/cp437.h"

namespace modules {
namespace {

constexpr std::size_t kSongsOffset = 0x0E;
constexpr std::size_t kStartSongOffset = 0x10;
constexpr std::size_t kTitleOffset = 0x16;
constexpr std::size_t kAuthorOffset = 0x36;
constexpr std::size_t kReleasedOffset = 0x56;
constexpr std::size_t kTextSize = 32;
// Where version 1's header ends, behind the last text.
constexpr std::size_t kShortestHeader = kReleasedOffset + kTextSize;

// The high byte comes first: 0x01 0x02 gives 258. Nothing is checked here, so at + 1 must lie
// inside bytes; ReadSidHeader's size test sees to that.
std::uint16_t BigEndian16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

// Up to the first NUL, or all 32 bytes; Latin-1 in, the PC's code page out.
common::ShortText<32> HeaderText(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::string text;
  for (std::size_t i = at; i < at + kTextSize && bytes[i] != 0; ++i) {
    // Latin-1 codes equal the first 256 Unicode code points, so a header byte is looked up as it
    // stands. A result below 32 is a control code and becomes "?" as well.
    const std::optional<std::uint8_t> pc = crt::UnicodeToCp437(bytes[i]);
    text += pc && *pc >= 32 ? static_cast<char>(*pc) : '?';
  }
  return common::ShortText<32>(text);
}

}  // namespace

std::optional<SidTune> ReadSidHeader(std::span<const std::uint8_t> bytes) {
  // 0x56 + 32 is 0x76, so 118 bytes cover the mark, the numbers and the three texts read below.
  if (bytes.size() < kShortestHeader) return std::nullopt;
  const std::string_view mark(reinterpret_cast<const char*>(bytes.data()), 4);
  if (mark != "PSID" && mark != "RSID") return std::nullopt;
  SidTune tune;
  tune.kind = mark;
  tune.version = BigEndian16(bytes, 4);
  tune.songs = BigEndian16(bytes, kSongsOffset);
  tune.start_song = BigEndian16(bytes, kStartSongOffset);
  tune.title = HeaderText(bytes, kTitleOffset);
  tune.author = HeaderText(bytes, kAuthorOffset);
  tune.released = HeaderText(bytes, kReleasedOffset);
  return tune;
}

std::string SongTime(std::uint32_t milliseconds) {
  const std::uint32_t seconds = milliseconds / 1000;
  const std::uint32_t rest = seconds % 60;
  // 185,999 ms are 185 whole seconds: 3 minutes and a rest of 5, padded to "3:05".
  return std::to_string(seconds / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

ModSummary SummariseSid(const SidTune& tune, std::vector<std::uint32_t> lengths_ms) {
  ModSummary summary;
  summary.format = tune.kind.view();
  summary.title = tune.title.view();
  TrimTitle(summary.title);
  summary.sid = SidDetails{tune.author, tune.released, tune.songs, tune.start_song, std::move(lengths_ms)};
  return summary;
}

common::Text SidSummaryLine(const ModSummary& summary) {
  const SidDetails& sid = *summary.sid;
  std::string tail = " - " + summary.format.str() + ", " + std::to_string(sid.songs) + (sid.songs == 1 ? " song." : " songs.");
  // The song played first; a start song of 0 or past the last plays song 1, as players do.
  const std::size_t first = sid.start_song >= 1 && sid.start_song <= sid.lengths_ms.size() ? sid.start_song - 1u : 0u;
  if (!sid.lengths_ms.empty()) tail += "  " + SongTime(sid.lengths_ms[first]) + ".";
  return QuotedTitleLine("", summary, tail);
}

std::vector<common::Text> SidLines(const ModSummary& summary) {
  const SidDetails& sid = *summary.sid;
  std::string songs = "Songs   : " + std::to_string(sid.songs) + ", start " + std::to_string(sid.start_song);
  for (std::size_t i = 0; i < sid.lengths_ms.size(); ++i) {
    const std::string time = (i == 0 ? ": " : " ") + SongTime(sid.lengths_ms[i]);
    const bool last = i + 1 == sid.lengths_ms.size();
    // Room is kept for " ..." unless this is the last length.
    if (songs.size() + time.size() + (last ? 0 : 4) > kLineWidth) {
      // Times added before this one left four characters free, so the mark behind them still ends
      // within kLineWidth.
      songs += " ...";
      break;
    }
    songs += time;
  }
  return {QuotedTitleLine(summary.format.str() + " name: ", summary, ""), common::Text("Author  : ") + sid.author.view(),
          common::Text("Released: ") + sid.released.view(), common::Text(songs)};
}

}  // namespace modules
