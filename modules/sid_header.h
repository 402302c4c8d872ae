#pragma once
// What a SID tune's PSID or RSID header says (the High Voltage SID Collection's format,
// versions 1 to 4): its title, author and release, its songs and the one played first.
// Every field is big-endian; the three texts are 32 bytes each and may fill all 32 without a
// NUL.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/short_text.h"
#include "modules/mod_header.h"

namespace modules {

struct SidTune {
  common::ShortText<4> kind;  // "PSID" or "RSID"
  std::uint16_t version = 0;  // 1 to 4 known; another is read by its texts all the same
  std::uint16_t songs = 0;
  std::uint16_t start_song = 0;
  // In the PC's code page (the header's Latin-1, a character the code page lacks as "?").
  common::ShortText<32> title, author, released;
};

// Nothing when the bytes are no PSID or RSID header (its mark, and the texts' end at 0x76).
std::optional<SidTune> ReadSidHeader(std::span<const std::uint8_t> bytes);

// A song's length as m:ss ("3:05", "12:00"); the milliseconds are left out.
std::string SongTime(std::uint32_t milliseconds);

// The description of a tune: lengths_ms one per song where they are known, else empty.
ModSummary SummariseSid(const SidTune& tune, std::vector<std::uint32_t> lengths_ms);
// "\"Commando\" - PSID, 3 songs." and, where the lengths are known, the first song's as in
// "\"Commando\" - PSID, 3 songs.  3:05."; the title is shortened to keep it within an
// extended line.
common::Text SidSummaryLine(const ModSummary& summary);
// Mode 4's four lines of a tune: "PSID name: ", "Author  : ", "Released: " and "Songs   : "
// with the song played first, and the songs' lengths as far as they fit, "..." for the rest.
std::vector<common::Text> SidLines(const ModSummary& summary);

}  // namespace modules
