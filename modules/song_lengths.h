#pragma once
// The song lengths of the High Voltage SID Collection (its DOCUMENTS/Songlengths.md5): for
// each tune, keyed by the MD5 of its whole file, one length per song.
//
//   [Database]
//   ; /MUSICIANS/H/Hubbard_Rob/Commando.sid
//   0123456789abcdef0123456789abcdef=3:05 0:40.500 1:10(G)
//
// A length is m:ss, with .mmm behind it where the milliseconds are known; older releases
// add a mark in brackets, which is left out.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/problem.h"

namespace modules {

class SongLengths {
 public:
  // The database read from a Songlengths.md5 file's text; lines it cannot read are passed over.
  static SongLengths Parse(std::string_view text);
  // The database of the file at host_path, or why it cannot be read.
  static common::OrProblem<SongLengths> Read(const std::string& host_path);

  // The lengths in milliseconds, one per song, of the tune whose whole file has this MD5 (32
  // lower-case hexadecimal digits); empty when the database does not hold it.
  const std::vector<std::uint32_t>& Find(const std::string& md5_hex) const;
  std::size_t size() const { return tunes_.size(); }

 private:
  std::unordered_map<std::string, std::vector<std::uint32_t>> tunes_;
};

}  // namespace modules
