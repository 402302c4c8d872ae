// Any bytes as each of Renegade's three records: fields are read within their bounds, and
// writing back what was read changes nothing but a length byte that was too large.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tunelore/dir_record.h"
#include "tunelore/extended_record.h"
#include "tunelore/file_base_record.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

template <class Record>
Record Fill(const std::uint8_t* data, std::size_t size) {
  Record record;
  std::copy_n(data, std::min(size, record.bytes.size()), record.bytes.begin());
  return record;
}

// Every byte is as before, except the length byte at `length_at`, now cut at `max`.
template <class Record>
void RequireOnlyLengthCut(const Record& before, const Record& after, std::size_t length_at, std::size_t max) {
  for (std::size_t i = 0; i < before.bytes.size(); ++i) {
    if (i == length_at)
      Require(after.bytes[i] == std::min<std::size_t>(before.bytes[i], max));
    else
      Require(after.bytes[i] == before.bytes[i]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto dir = Fill<tunelore::DirRecord>(data, size);
  Require(dir.FileName().size() <= 12);
  Require(dir.Description().size() <= 60);
  auto rewritten = dir;
  rewritten.SetDescription(rewritten.Description());
  rewritten.SetExtendedPointer(rewritten.ExtendedPointer());
  RequireOnlyLengthCut(dir, rewritten, 13, 60);

  const auto extended = Fill<tunelore::ExtendedRecord>(data, size);
  for (int n = 1; n <= tunelore::ExtendedRecord::kLineCount; ++n) {
    Require(extended.Line(n).size() <= 50);
    auto line_rewritten = extended;
    line_rewritten.SetLine(n, line_rewritten.Line(n));
    RequireOnlyLengthCut(extended, line_rewritten, static_cast<std::size_t>(51 * (n - 1)), 50);
  }

  const auto base = Fill<tunelore::FileBaseRecord>(data, size);
  Require(base.DirBaseName().size() <= 12);
  Require(base.AreaDir().size() <= 182);
  return 0;
}
