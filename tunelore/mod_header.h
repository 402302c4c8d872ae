#pragma once
// What the description takes from a MOD module's first 1087 bytes, and the one-line summary
// built from it. Pure functions over the header bytes.

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/short_text.h"

namespace tunelore {

inline constexpr std::size_t kHeaderSize = 1087;
using HeaderBlock = std::array<std::uint8_t, kHeaderSize>;

struct ModSummary {
  common::ShortText<20> title;     // Title, trimmed by TrimTitle
  common::ShortText<4> signature;  // Signature, bytes 1080 to 1083 as they stand
  std::uint8_t layout = 1;         // Layout: 2 for 31 samples, 1 for 15
  std::uint8_t song_length = 0;    // SongLength
  std::uint8_t sample_count = 0;   // SampleCount: sample records with a non-zero volume
  std::uint8_t highest_pattern = 0;  // HighestPattern: the largest order-table entry
  // An XM, IT or S3M module, or a packed file, under a .MOD name: its bytes mean something
  // else, so it is not described.
  bool other_format = false;
};

// True for the signatures that mark the 31-sample layout.
bool IsLongLayoutSignature(const common::ShortText<4>& signature);
// Deletes NUL and space characters at both ends; inner ones stay.
void TrimTitle(common::ShortText<20>& title);
ModSummary SummariseHeader(const HeaderBlock& header);
// "\"" Title "\" - Length " SongLength ".  " SampleCount " samples." (at most 49 characters)
common::Text SummaryLine(const ModSummary& summary);

}  // namespace tunelore
