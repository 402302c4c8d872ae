#pragma once
// Renegade's records laid down and read back byte for byte, as Renegade fills them.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "renegade/dir_record.h"

namespace renegade_test {

using Bytes = std::vector<std::uint8_t>;

// A record's bytes as they lie in its file, whichever kind of record it is.
template <class Record>
std::span<std::uint8_t> BytesOf(Record& record) {
  if constexpr (requires { record.bytes(); }) return record.bytes();
  else return record.bytes;
}

// Bytes the system does not interpret: a pattern no field value looks like. layout is the
// record's layout, where it has one.
template <class Record, class... Layout>
Record PatternRecord(std::uint8_t seed, Layout... layout) {
  Record record(layout...);
  std::span<std::uint8_t> bytes = BytesOf(record);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed + 37 * i);
  return record;
}

// A short text written at a literal offset, as Renegade lays it down.
inline void PutText(std::span<std::uint8_t> bytes, std::size_t offset, std::string_view text) {
  bytes[offset] = static_cast<std::uint8_t>(text.size());
  std::copy(text.begin(), text.end(), bytes.begin() + offset + 1);
}

// A listing record as Renegade fills it in either layout: the upload date ("03/14/95" or
// "03/14/1995") and the day number behind it lie where the layout puts them, so a pointer read
// at the other layout's offset reads the day number instead.
inline renegade::DirRecord RenegadeDirRecord(renegade::ListingLayout layout, std::string_view name,
                                             std::string_view description, std::int32_t pointer) {
  renegade::DirRecord record(layout);
  auto bytes = record.bytes();
  PutText(bytes, 0, name);
  PutText(bytes, 13, description);
  PutText(bytes, 83, "THE SYSOP");
  const bool y2k = layout == renegade::ListingLayout::k148;
  PutText(bytes, 120, y2k ? "03/14/1995" : "03/14/95");
  const std::size_t day_at = y2k ? 131 : 129;
  bytes[day_at] = 0x3C;  // day 3900 after 1 Jan 1985
  bytes[day_at + 1] = 0x0F;
  record.SetExtendedPointer(pointer);
  return record;
}

template <class Record>
Bytes Concat(std::vector<Record> records) {
  Bytes out;
  for (auto& r : records) {
    std::span<std::uint8_t> bytes = BytesOf(r);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}


}  // namespace renegade_test
