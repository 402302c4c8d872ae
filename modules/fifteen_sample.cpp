#include "modules/fifteen_sample.h"

#include <algorithm>

namespace modules {

namespace {

constexpr std::size_t kTitleSize = 20;
constexpr int kSamples = 15;
constexpr std::size_t kSampleRecordSize = 30;
constexpr std::size_t kSampleNameSize = 22;
constexpr std::size_t kSongLengthOffset = 470;
constexpr std::size_t kTempoOffset = 471;
constexpr std::size_t kOrdersOffset = 472;
constexpr std::size_t kOrders = 128;
constexpr std::uint64_t kPatternsOffset = 600;
constexpr std::uint64_t kPatternSize = 1024;
constexpr std::size_t kNotesPerPattern = 256;  // 64 rows of 4 channels, 4 bytes a note
constexpr std::uint64_t kMostPatterns = 64;
// The bytes of patterns and samples a file may lack and still be played.
constexpr std::uint64_t kMissingAllowed = 65536;

// A name byte that no tracker wrote: a control code or a byte above 127.
bool BogusNameByte(std::uint8_t b) { return b != 0 && (b < 0x20 || b >= 0x80); }

std::size_t BogusBytes(std::span<const std::uint8_t> name) {
  return static_cast<std::size_t>(std::count_if(name.begin(), name.end(), BogusNameByte));
}

unsigned Word(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<unsigned>(bytes[at]) << 8 | bytes[at + 1];
}

// Notes of the pattern whose first byte has bits in high_bits: a sample number or a period
// no Soundtracker note holds (with 0xE0, those no 31-sample note holds).
std::size_t MalformedNotes(std::span<const std::uint8_t> pattern, std::uint8_t high_bits) {
  std::size_t malformed = 0;
  for (std::size_t note = 0; note < kNotesPerPattern; ++note)
    if (pattern[4 * note] & high_bits) ++malformed;
  return malformed;
}

std::span<const std::uint8_t> Pattern(std::span<const std::uint8_t> bytes, std::uint64_t index) {
  return bytes.subspan(kPatternsOffset + kPatternSize * index, kPatternSize);
}

bool HeaderHolds(std::span<const std::uint8_t> bytes) {
  std::size_t bogus = BogusBytes(bytes.first(kTitleSize));
  if (bogus > 5) return false;
  unsigned all_lengths = 0;
  std::uint8_t all_volumes = 0;
  for (int k = 0; k < kSamples; ++k) {
    const std::size_t record = kTitleSize + kSampleRecordSize * static_cast<std::size_t>(k);
    bogus += BogusBytes(bytes.subspan(record, kSampleNameSize));
    const unsigned length = Word(bytes, record + 22);
    if (bogus > 48 || bytes[record + 24] != 0 || bytes[record + 25] > 64 || length > 32768) return false;
    all_lengths += length;
    all_volumes |= bytes[record + 25];
  }
  if (all_lengths == 0 || all_volumes == 0) return false;
  const std::uint8_t song_length = bytes[kSongLengthOffset], tempo = bytes[kTempoOffset];
  if (song_length > kOrders || tempo > 220) return false;
  const auto orders = bytes.subspan(kOrdersOffset, kOrders);
  const std::uint8_t highest = *std::max_element(orders.begin(), orders.end());
  return highest < kMostPatterns && (song_length != 0 || tempo != 0 || highest != 0);
}

}  // namespace

bool TakesFifteenSampleModule(std::span<const std::uint8_t> bytes, std::uint64_t file_size) {
  // The bytes at hand of the file's first kFifteenSampleJudgedBytes.
  const std::uint64_t inside = std::min<std::uint64_t>(file_size, bytes.size());
  if (inside < kPatternsOffset + kPatternSize) return false;
  if (!HeaderHolds(bytes) || MalformedNotes(Pattern(bytes, 0), 0xF0) > 16) return false;

  const std::uint8_t song_length = bytes[kSongLengthOffset];
  const auto orders = bytes.subspan(kOrdersOffset, kOrders);
  const auto played = orders.first(song_length);
  std::uint64_t sample_bytes = 0;
  for (int k = 0; k < kSamples; ++k) {
    const unsigned words = Word(bytes, kTitleSize + kSampleRecordSize * static_cast<std::size_t>(k) + 22);
    if (words != 1) sample_bytes += 2 * words;  // a sample of one word is no sample
  }

  // The patterns in the file: as many as the highest order names, unless the first pattern
  // past those the song plays is no pattern (it is sample data then), or lies past the end.
  const std::uint64_t all_patterns = 1 + *std::max_element(orders.begin(), orders.end());
  const std::uint64_t played_patterns = played.empty() ? 0 : 1 + *std::max_element(played.begin(), played.end());
  std::uint64_t patterns = all_patterns;
  if (played_patterns != all_patterns) {
    const std::uint64_t hidden = kPatternsOffset + kPatternSize * played_patterns;
    // Where it would begin past the end, players look at the first pattern instead, which
    // passed a stricter look already.
    if (hidden <= file_size && (hidden + kPatternSize > inside || MalformedNotes(Pattern(bytes, played_patterns), 0xE0) > 64))
      patterns = played_patterns;
    // All of them after all, where the file's size is exactly theirs and the samples'.
    if (patterns != all_patterns && kPatternsOffset + sample_bytes + kPatternSize * all_patterns == file_size)
      patterns = all_patterns;
  }

  const std::uint64_t needed = kPatternSize * patterns + sample_bytes;
  if (file_size - kPatternsOffset < needed - std::min(needed, kMissingAllowed)) return false;

  std::size_t malformed = 0;
  for (std::uint64_t p = 0; p < patterns && kPatternsOffset + kPatternSize * (p + 1) <= inside; ++p)
    if (std::find(played.begin(), played.end(), p) != played.end()) malformed += MalformedNotes(Pattern(bytes, p), 0xF0);
  return malformed <= 512;
}

}  // namespace modules
