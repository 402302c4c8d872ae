#pragma once
// Real 4-channel modules of 31 samples put into the 15-sample layout, for the tests of the
// 15-sample rule: their names, volumes, lengths, loops, orders and patterns stay as written.

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace support {

inline std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Title, the first 15 sample records, song length, restart byte and orders, the patterns,
// then the data of those 15 samples.
inline std::vector<std::uint8_t> AsFifteenSamples(const std::vector<std::uint8_t>& mk) {
  auto word = [&](std::size_t at) { return static_cast<std::size_t>(mk[at]) << 8 | mk[at + 1]; };
  std::vector<std::uint8_t> st(mk.begin(), mk.begin() + 470);
  st.insert(st.end(), mk.begin() + 950, mk.begin() + 1080);
  const std::size_t patterns = 1 + *std::max_element(mk.begin() + 952, mk.begin() + 1080);
  st.insert(st.end(), mk.begin() + 1084, mk.begin() + static_cast<std::ptrdiff_t>(1084 + 1024 * patterns));
  const std::size_t samples_at = 1084 + 1024 * patterns;
  std::size_t sample_bytes = 0;
  for (std::size_t k = 0; k < 15; ++k) sample_bytes += 2 * word(20 + 30 * k + 22);
  sample_bytes = std::min(sample_bytes, mk.size() - samples_at);
  st.insert(st.end(), mk.begin() + static_cast<std::ptrdiff_t>(samples_at),
            mk.begin() + static_cast<std::ptrdiff_t>(samples_at + sample_bytes));
  return st;
}

}  // namespace support
