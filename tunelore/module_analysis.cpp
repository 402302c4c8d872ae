#include "tunelore/module_analysis.h"

#include <algorithm>

#include "tunelore/color_write.h"
#include "tunelore/orderly_stop.h"
#include "tunelore/io_check.h"
#include "modules/module_formats.h"
#include "common/text_helpers.h"

namespace tunelore {

namespace {

// What follows the last dot of a file name; empty without one.
std::string_view Extension(const Text& name) {
  const std::string_view view = name.view();
  const std::size_t dot = view.rfind('.');
  if (dot == std::string_view::npos || view.find('\\', dot) != std::string_view::npos) return {};
  return view.substr(dot + 1);
}

// Reads up to kModuleReadLimit bytes into program.module_buffer (made once, not filled again
// for every module) and gives what was read.
std::span<const std::uint8_t> ReadBounded(Program& program, dos::File& module_file, const Text& path) {
  std::vector<std::uint8_t>& buffer = program.module_buffer;
  if (buffer.size() != modules::kModuleReadLimit) buffer.resize(modules::kModuleReadLimit);
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    auto read = module_file.ReadAt(filled, std::span(buffer).subspan(filled));
    if (!read) CheckIo(read.error(), "reading", path);
    if (*read == 0) break;
    filled += *read;
  }
  return std::span(buffer).first(filled);
}

// The MOD rules, or with --all-formats the library where the content is another format.
std::optional<modules::ModSummary> Describe(const Program& program, const modules::ModSummary& mod,
                                            std::span<const std::uint8_t> bytes, const Text& path) {
  if (!program.all_formats || modules::IsLongLayoutSignature(mod.signature))
    return mod.not_mod ? std::nullopt : std::optional(mod);
  std::optional<modules::ModSummary> read = modules::ReadWithLibrary(bytes);
  // A 15-sample module stays with the MOD rules, its description as it always was; so does a
  // .MOD file that the library does not take, unless it is plainly no MOD.
  if (read && read->format.view() == "STK" && !mod.not_mod) return mod;
  if (!read && !mod.not_mod && common::LastThree(path) == "MOD") return mod;
  return read;
}

// The MOD rules' reading; bytes without a 31-sample signature only where they are plausible
// as a 15-sample module (the file's size is asked for only then).
modules::ModSummary ReadModHeader(const modules::HeaderBlock& header, const dos::File& module_file,
                                  const Text& path) {
  modules::ModSummary mod = modules::SummariseHeader(header);
  if (mod.layout == 1 && !mod.not_mod) {
    const auto size = module_file.Size();
    if (!size) CheckIo(size.error(), "reading", path);
    mod.not_mod = !modules::IsPlausibleFifteenSampleHeader(header, *size);
  }
  return mod;
}

}  // namespace

bool NamesModule(const Program& program, const Text& name) {
  if (common::LastThree(name) == "MOD") return true;
  return program.all_formats && modules::IsModuleExtension(Extension(common::CleanName(name)));
}

Text ModuleOpenPath(const Program& program, const Text& cleaned) {
  Text open_path = cleaned;
  if (!NamesModule(program, cleaned)) open_path += ".MOD";
  return open_path;
}

std::optional<Text> AnalyseModule(Program& program, const Text& module_path, dos::File& module_file) {
  const Text cleaned = common::CleanName(module_path);
  const Text open_path = ModuleOpenPath(program, cleaned);
  std::optional<dos::File> early = program.read_ahead.Take(open_path);
  auto opened = early ? dos::Result<dos::File>(std::move(*early)) : program.dos.Open(open_path.view());
  if (!opened) {
    program.log.EndEntry({Outcome::kNotFound, cleaned.str()});
    StopOrderly(program, "^12" + cleaned + "^04 not found! ", open_path.view());
  }
  module_file = std::move(*opened);

  modules::HeaderBlock header{};
  std::span<const std::uint8_t> bytes;
  if (program.all_formats) {
    bytes = ReadBounded(program, module_file, open_path);
    std::copy_n(bytes.begin(), std::min(header.size(), bytes.size()), header.begin());
  } else {
    CheckIo(module_file.ReadAt(0, header).error(), "reading", open_path);
  }
  std::optional<modules::ModSummary> summary =
      Describe(program, ReadModHeader(header, module_file, open_path), bytes, open_path);
  if (!summary) return std::nullopt;
  program.mod_summary = *summary;
  return modules::SummaryLine(program.mod_summary);
}

}  // namespace tunelore
