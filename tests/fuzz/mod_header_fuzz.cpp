// Any bytes as the start of a module file: the analysis must hold its own promises.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "modules/fifteen_sample.h"
#include "modules/mod_header.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

bool Blank(unsigned char c) { return c == 0 || c == ' '; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  modules::HeaderBlock header{};  // bytes behind a short file count as zero
  std::copy_n(data, std::min(size, header.size()), header.begin());

  const modules::ModSummary summary = modules::SummariseHeader(header);
  const bool long_layout = modules::IsLongLayoutSignature(summary.signature);
  Require(summary.layout == (long_layout ? 2 : 1));
  Require(summary.sample_count <= (long_layout ? 31 : 15));
  Require(!(summary.not_mod && long_layout));
  Require(summary.signature.size() == 4);
  if (modules::TakesFifteenSampleModule(std::span(data, size), size))
    Require(summary.layout == 2 || (summary.song_length <= 128 && summary.highest_pattern < 64 && size >= 1624));
  Require(summary.title.size() <= 20);
  if (!summary.title.empty()) Require(!Blank(summary.title[0]) && !Blank(summary.title[summary.title.size() - 1]));

  const common::Text line = modules::SummaryLine(summary);
  Require(line.size() <= 49);  // fits Description (60) and an extended line (50) uncut
  Require(line.view().substr(0, summary.title.size() + 2) == "\"" + summary.title.str() + "\"");
  return 0;
}
