#pragma once
// Whether module players take a file for a 15-sample (Soundtracker) module: no signature
// marks that layout, so they judge its header, its first pattern, the patterns its orders
// play and the file's size. The same judgement here keeps the description to the files a
// player plays.

#include <cstddef>
#include <cstdint>
#include <span>

namespace modules {

// The bytes the judgement may look at: the 600 header bytes and the 64 patterns of 1024 bytes
// a 15-sample module holds at most.
inline constexpr std::size_t kFifteenSampleJudgedBytes = 600 + 64 * 1024;

// bytes: the file's first bytes, kFifteenSampleJudgedBytes of them or the whole file when it
// is shorter; file_size: its size. Taken when:
// - the title holds at most 5 bytes that are control codes (1 to 31) or above 127, and the
//   title and the 15 sample names together at most 48;
// - every sample has a volume of at most 64, finetune 0 and a length of at most 32768 words;
//   some sample has a length and some a volume;
// - the song length is at most 128, the tempo byte (471) at most 220, every one of the 128
//   orders names a pattern below 64, and the song length, the tempo byte and the orders are
//   not all zero;
// - the first pattern (bytes 600 to 1623) lies inside the file and at most 16 of its 256 notes
//   name a sample above 15 or a period above 4095;
// - the file holds the patterns and samples, less 64 KiB that broken files are allowed to lack
//   (the patterns: as many as the highest order names, or only those the song plays where the
//   first pattern after them is sample data or lies past the end);
// - the patterns the song plays hold at most 512 such notes together.
bool TakesFifteenSampleModule(std::span<const std::uint8_t> bytes, std::uint64_t file_size);

}  // namespace modules
