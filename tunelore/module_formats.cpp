#include "tunelore/module_formats.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "common/ascii_case.h"
#include "crt/cp437.h"

namespace tunelore {

namespace {

// The library's own strings are freed by the library. Its C interface keeps C++ objects of
// its runtime from crossing into ours.
struct LibraryString {
  const char* text;
  ~LibraryString() { openmpt_free_string(text); }
  std::string_view view() const { return text ? std::string_view(text) : std::string_view(); }
};

struct ModuleCloser {
  void operator()(openmpt_module* module) const { openmpt_module_destroy(module); }
};

// The library's extensions in capitals, sorted, made once.
const std::vector<std::string>& ModuleExtensions() {
  static const std::vector<std::string> extensions = [] {
    std::vector<std::string> list;
    const LibraryString all{openmpt_get_supported_extensions()};
    std::string_view rest = all.view();  // "mod;s3m;xm;..."
    while (!rest.empty()) {
      const std::size_t end = std::min(rest.find(';'), rest.size());
      if (end > 0) list.push_back(common::AsciiUpper(std::string(rest.substr(0, end))));
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    std::sort(list.begin(), list.end());
    return list;
  }();
  return extensions;
}

// The library gives texts in UTF-8; listings hold the PC's code page. A character the code page
// lacks, or a broken sequence, becomes "?".
std::string Cp437Text(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool whole = length > 0 && i + length <= utf8.size();
    for (std::size_t k = 1; whole && k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
      whole = (next >> 6) == 2;
      code = (code << 6) | (next & 0x3F);
    }
    const auto mapped = whole ? crt::UnicodeToCp437(code) : std::nullopt;
    out += mapped ? static_cast<char>(*mapped) : '?';
    i += whole ? length : 1;
  }
  return out;
}

// Counts are shown by IntToText, which takes 16-bit values.
std::uint16_t Count(std::int32_t value) {
  return static_cast<std::uint16_t>(std::clamp<std::int32_t>(value, 0, std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

bool IsModuleExtension(std::string_view extension) {
  const auto& list = ModuleExtensions();
  return std::binary_search(list.begin(), list.end(), extension);
}

std::optional<ModSummary> ReadWithLibrary(std::span<const std::uint8_t> bytes) {
  // Pattern data is still decoded: the pattern count and the orders that name a pattern need
  // it. Sample data, plugins and the song-length search are left out.
  static const openmpt_module_initial_ctl kLoadControls[] = {{"load.skip_samples", "1"},
                                                             {"load.skip_plugins", "1"},
                                                             {"load.skip_subsongs_init", "1"},
                                                             {nullptr, nullptr}};
  // The library's warnings about damaged files would go to standard error; the run shows its
  // own message instead.
  const std::unique_ptr<openmpt_module, ModuleCloser> module(openmpt_module_create_from_memory2(
      bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore, nullptr,
      nullptr, nullptr, kLoadControls));
  if (!module) return std::nullopt;
  openmpt_module* m = module.get();

  ModSummary summary;
  summary.format = common::AsciiUpper(std::string(LibraryString{openmpt_module_get_metadata(m, "type")}.view()));
  summary.title = Cp437Text(LibraryString{openmpt_module_get_metadata(m, "title")}.view());
  TrimTitle(summary.title);
  const std::int32_t patterns = openmpt_module_get_num_patterns(m);
  std::int32_t played = 0;
  for (std::int32_t order = 0; order < openmpt_module_get_num_orders(m); ++order)
    if (openmpt_module_get_order_pattern(m, order) < patterns) ++played;  // skip and end marks are not
  summary.song_length = Count(played);
  summary.sample_count = Count(openmpt_module_get_num_samples(m));
  summary.instrument_count = Count(openmpt_module_get_num_instruments(m));
  summary.highest_pattern = Count(patterns);
  return summary;
}

}  // namespace tunelore
