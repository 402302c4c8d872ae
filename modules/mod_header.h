#pragma once
// What the description takes from a MOD module's first 1087 bytes, and the one-line summary
// built from it. Pure functions over the header bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/short_text.h"

namespace modules {

inline constexpr std::size_t kHeaderSize = 1087;
using HeaderBlock = std::array<std::uint8_t, kHeaderSize>;

// The width of an extended line: no description text is ever longer.
inline constexpr std::size_t kLineWidth = 50;

// What a SID tune adds to its title.
struct SidDetails {
  common::ShortText<32> author, released;
  std::uint16_t songs = 0;
  std::uint16_t start_song = 0;
  // One per song in milliseconds, where the song lengths' database knows the tune; else empty.
  std::vector<std::uint32_t> lengths_ms{};
};

struct ModSummary {
  common::ShortText<kLineWidth> title;  // Title, trimmed by TrimTitle (20 characters in a MOD)
  common::ShortText<4> signature;  // Signature, bytes 1080 to 1083 as they stand
  std::uint8_t layout = 1;         // Layout: 2 for 31 samples, 1 for 15
  std::uint16_t song_length = 0;   // SongLength: the orders that are played
  std::uint16_t sample_count = 0;  // SampleCount: sample records with a non-zero volume
  // HighestPattern: the largest order-table entry; for another format, its number of patterns.
  std::uint16_t highest_pattern = 0;
  // An XM, IT or S3M module, a packed file, or bytes that are no plausible 15-sample module,
  // under a .MOD name: they mean something else, so they are not described.
  bool not_mod = false;
  // Another format, as the module library read it: its short name in capitals ("IT", "XM",
  // "S3M"); empty for a module described by the MOD rules.
  common::ShortText<8> format;
  std::uint16_t instrument_count = 0;  // 0 where the format has no instruments
  // A SID tune (format "PSID" or "RSID"): its header's other texts and its songs.
  std::optional<SidDetails> sid{};
};

// True for the signatures that mark the 31-sample layout.
bool IsLongLayoutSignature(const common::ShortText<4>& signature);
// Deletes NUL and space characters at both ends; inner ones stay.
void TrimTitle(common::ShortText<kLineWidth>& title);
ModSummary SummariseHeader(const HeaderBlock& header);
// "\"" Title "\" - Length " SongLength ".  " SampleCount " samples." (at most 49 characters).
// Another format says its name and its instruments where it has them, as in
// "\"Unreal ][\" - IT, Length 52.  24 instruments.", its title shortened to keep the line within
// an extended line.
common::Text SummaryLine(const ModSummary& summary);
// Title in double quotes after prefix, shortened so that the whole fits an extended line
// with suffix behind it.
common::Text QuotedTitleLine(std::string_view prefix, const ModSummary& summary, std::string_view suffix);

}  // namespace modules
