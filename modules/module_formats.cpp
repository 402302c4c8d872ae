#include "modules/module_formats.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/ascii_case.h"
#include "crt/cp437.h"
#include "host/shared_library.h"

namespace modules {

namespace {

// The module library is loaded at its first use: runs without --all-formats neither map it
// nor bind the libraries it needs (a millisecond and a few megabytes at every start).
constexpr char kLibraryName[] = "libopenmpt.so.0";

struct Library {
  decltype(&openmpt_free_string) free_string;
  decltype(&openmpt_get_supported_extensions) get_supported_extensions;
  decltype(&openmpt_log_func_silent) log_func_silent;
  decltype(&openmpt_error_func_ignore) error_func_ignore;
  decltype(&openmpt_module_create_from_memory2) module_create_from_memory2;
  decltype(&openmpt_module_destroy) module_destroy;
  decltype(&openmpt_module_get_metadata) module_get_metadata;
  decltype(&openmpt_module_get_num_patterns) module_get_num_patterns;
  decltype(&openmpt_module_get_num_orders) module_get_num_orders;
  decltype(&openmpt_module_get_order_pattern) module_get_order_pattern;
  decltype(&openmpt_module_get_num_samples) module_get_num_samples;
  decltype(&openmpt_module_get_num_instruments) module_get_num_instruments;
};

template <class Function>
bool Bind(const host::SharedLibrary& library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(library.Symbol(name));
  return function != nullptr;
}

struct Loaded {
  std::optional<Library> library;
  std::string error;
};

const Loaded& LoadOnce() {
  static const Loaded loaded = [] {
    Loaded result;
    std::optional<host::SharedLibrary> shared = host::SharedLibrary::Load(kLibraryName, result.error);
    if (!shared) return result;
    Library l{};
    const bool bound = Bind(*shared, "openmpt_free_string", l.free_string) &&
                       Bind(*shared, "openmpt_get_supported_extensions", l.get_supported_extensions) &&
                       Bind(*shared, "openmpt_log_func_silent", l.log_func_silent) &&
                       Bind(*shared, "openmpt_error_func_ignore", l.error_func_ignore) &&
                       Bind(*shared, "openmpt_module_create_from_memory2", l.module_create_from_memory2) &&
                       Bind(*shared, "openmpt_module_destroy", l.module_destroy) &&
                       Bind(*shared, "openmpt_module_get_metadata", l.module_get_metadata) &&
                       Bind(*shared, "openmpt_module_get_num_patterns", l.module_get_num_patterns) &&
                       Bind(*shared, "openmpt_module_get_num_orders", l.module_get_num_orders) &&
                       Bind(*shared, "openmpt_module_get_order_pattern", l.module_get_order_pattern) &&
                       Bind(*shared, "openmpt_module_get_num_samples", l.module_get_num_samples) &&
                       Bind(*shared, "openmpt_module_get_num_instruments", l.module_get_num_instruments);
    if (bound) result.library = l;
    else result.error = std::string(kLibraryName) + " lacks a function tunelore calls";
    return result;
  }();
  return loaded;
}

const Library* TheLibrary() {
  const Loaded& loaded = LoadOnce();
  return loaded.library ? &*loaded.library : nullptr;
}

// The library's own strings are freed by the library. Its C interface keeps C++ objects of
// its runtime from crossing into ours.
struct LibraryString {
  const char* text;
  ~LibraryString() { TheLibrary()->free_string(text); }
  std::string_view view() const { return text ? std::string_view(text) : std::string_view(); }
};

struct ModuleCloser {
  void operator()(openmpt_module* module) const { TheLibrary()->module_destroy(module); }
};

// The library's extensions in capitals, sorted, made once.
const std::vector<std::string>& ModuleExtensions() {
  static const std::vector<std::string> extensions = [] {
    std::vector<std::string> list;
    const Library* library = TheLibrary();
    if (!library) return list;
    const LibraryString all{library->get_supported_extensions()};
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

using ModulePointer = std::unique_ptr<openmpt_module, ModuleCloser>;

const openmpt_module_initial_ctl kWithoutSamples[] = {{"load.skip_samples", "1"},
                                                      {"load.skip_plugins", "1"},
                                                      {"load.skip_subsongs_init", "1"},
                                                      {nullptr, nullptr}};
const openmpt_module_initial_ctl kWithSamples[] = {
    {"load.skip_plugins", "1"}, {"load.skip_subsongs_init", "1"}, {nullptr, nullptr}};

// The library's warnings about damaged files would go to standard error; the run shows its
// own message instead.
ModulePointer Load(const Library& library, std::span<const std::uint8_t> bytes,
                   const openmpt_module_initial_ctl* controls) {
  return ModulePointer(library.module_create_from_memory2(bytes.data(), bytes.size(), library.log_func_silent,
                                                          nullptr, library.error_func_ignore, nullptr, nullptr,
                                                          nullptr, controls));
}

// UltraTracker, Composer 669 and Scream Tracker 2 keep a fixed list whose song ends at the
// first end mark; what stands behind it is never played. Scream Tracker 3, Impulse Tracker
// and their heirs keep further songs behind end marks, and those are played too.
bool EndsAtFirstEndMark(std::string_view format) { return format == "ULT" || format == "669" || format == "STM"; }

// The orders that name a pattern: skip marks, end marks and orders naming a pattern that does
// not exist are not played.
std::int32_t OrdersPlayed(const Library& library, openmpt_module* module, std::int32_t patterns,
                          bool ends_at_first_end_mark) {
  constexpr std::int32_t kEndMark = 0xFFFF;
  std::int32_t played = 0;
  for (std::int32_t order = 0; order < library.module_get_num_orders(module); ++order) {
    const std::int32_t pattern = library.module_get_order_pattern(module, order);
    if (pattern == kEndMark && ends_at_first_end_mark) break;
    if (pattern < patterns) ++played;
  }
  return played;
}

}  // namespace

std::optional<std::string> ModuleLibraryProblem() {
  const Loaded& loaded = LoadOnce();
  if (loaded.library) return std::nullopt;
  return loaded.error;
}

bool IsModuleExtension(std::string_view extension) {
  const auto& list = ModuleExtensions();
  return std::binary_search(list.begin(), list.end(), extension);
}

std::optional<ModSummary> ReadWithLibrary(std::span<const std::uint8_t> bytes) {
  const Library* library = TheLibrary();
  if (!library) return std::nullopt;
  // Pattern data is still decoded: the pattern count and the orders that name a pattern need
  // it. Sample data, plugins and the song-length search are left out.
  const ModulePointer headers = Load(*library, bytes, kWithoutSamples);
  if (!headers) return std::nullopt;
  openmpt_module* m = headers.get();
  ModSummary summary;
  summary.format = common::AsciiUpper(std::string(LibraryString{library->module_get_metadata(m, "type")}.view()));
  summary.title = Cp437Text(LibraryString{library->module_get_metadata(m, "title")}.view());
  TrimTitle(summary.title);
  const std::int32_t patterns = library->module_get_num_patterns(m);
  summary.song_length = Count(OrdersPlayed(*library, m, patterns, EndsAtFirstEndMark(summary.format.view())));
  summary.sample_count = Count(library->module_get_num_samples(m));
  summary.instrument_count = Count(library->module_get_num_instruments(m));
  summary.highest_pattern = Count(patterns);
  if (summary.sample_count == 0 && summary.instrument_count == 0) {
    // Farandole keeps its sample headers behind the patterns, among the sample data: without
    // the samples none is counted. Such a file is loaded again, its samples with it.
    if (const ModulePointer whole = Load(*library, bytes, kWithSamples)) {
      summary.sample_count = Count(library->module_get_num_samples(whole.get()));
      summary.instrument_count = Count(library->module_get_num_instruments(whole.get()));
    }
  }
  return summary;
}

}  // namespace modules
