// Any bytes as a module of another format: the library's reading, as our entry point makes
// it, must not crash, and what it gives must fit the description's fields.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "modules/mod_header.h"
#include "modules/module_formats.h"

namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto read = modules::ReadWithLibrary(std::span(data, size));
  if (!read) return 0;
  Require(!read->format.empty());
  Require(read->title.size() <= modules::kLineWidth);
  if (!read->title.empty()) Require(read->title[0] != ' ' && read->title[read->title.size() - 1] != ' ');
  Require(read->song_length <= 32767 && read->sample_count <= 32767 && read->highest_pattern <= 32767);
  const common::Text line = modules::SummaryLine(*read);
  Require(line.size() <= modules::kLineWidth);  // fits an extended line, numbers whole
  Require(line.view().find(read->format.view()) != std::string_view::npos);
  return 0;
}
