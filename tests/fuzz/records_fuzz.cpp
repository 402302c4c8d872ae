// Any bytes as each of Renegade's three records, in every layout: fields are read within their
// bounds, and writing back what was read changes nothing but a length byte that was too large.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "renegade/dir_record.h"
#include "renegade/extended_record.h"
#include "renegade/file_base_record.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

template <class Record, class... Layout>
Record Fill(const std::uint8_t* data, std::size_t size, Layout... layout) {
  Record record(layout...);
  std::span<std::uint8_t> bytes;
  if constexpr (requires { record.bytes(); }) bytes = record.bytes();
  else bytes = record.bytes;
  std::copy_n(data, std::min(size, bytes.size()), bytes.begin());
  return record;
}

// Every byte is as before, except the length byte at `length_at`, now cut at `max`.
void RequireOnlyLengthCut(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                          std::size_t length_at, std::size_t max) {
  Require(before.size() == after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (i == length_at)
      Require(after[i] == std::min<std::size_t>(before[i], max));
    else
      Require(after[i] == before[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (auto layout : {renegade::ListingLayout::k146, renegade::ListingLayout::k148}) {
    const auto dir = Fill<renegade::DirRecord>(data, size, layout);
    Require(dir.FileName().size() <= 12);
    Require(dir.Description().size() <= 60);
    auto rewritten = dir;
    rewritten.SetDescription(rewritten.Description());
    rewritten.SetExtendedPointer(rewritten.ExtendedPointer());
    RequireOnlyLengthCut(dir.bytes(), rewritten.bytes(), 13, 60);
  }

  for (auto layout : {renegade::ExtendedLayout::kFourLines, renegade::ExtendedLayout::kNineLines}) {
    const auto extended = Fill<renegade::ExtendedRecord>(data, size, layout);
    for (int n = 1; n <= extended.line_count(); ++n) {
      Require(extended.Line(n).size() <= 50);
      auto line_rewritten = extended;
      line_rewritten.SetLine(n, line_rewritten.Line(n));
      RequireOnlyLengthCut(extended.bytes(), line_rewritten.bytes(), static_cast<std::size_t>(51 * (n - 1)), 50);
    }
  }

  const auto base = Fill<renegade::FileBaseRecord>(data, size);
  Require(base.DirBaseName().size() <= 12);
  Require(base.AreaDir().size() <= 182);
  return 0;
}
