/*
 * Decides by name whether a file counts as a module, opens it and has the active ModuleRules read
 * and describe it. AnalyseModule cleans the path, completes it with an extension, takes the file
 * from the read-ahead or opens it, and passes it to DescribeOpenModule. There the header is first
 * summarised by the MOD rules, and the rule set then makes the final description from that summary
 * and the bytes.
 */
#include "tunelore/module_analysis.h"

#include "dos/dos_path.h"
#include "modules/fifteen_sample.h"
#include "tunelore/color_write.h"
#include "tunelore/orderly_stop.h"
#include "common/text_helpers.h"

namespace tunelore {

namespace {

// What follows the last dot of a file name; empty without one.
std::string_view Extension(const Text& name) {
  // Only the last component is searched, so a dot in a folder name is not taken for the start of
  // an extension.
  const std::string_view last = dos::LastComponent(name.view());
  const std::size_t dot = last.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : last.substr(dot + 1);
}

// The MOD rules' reading; bytes without a 31-sample signature only where module players take
// them for a 15-sample module (the file's size is asked for only then).
modules::ModSummary ReadModHeader(const modules::HeaderBlock& header, std::span<const std::uint8_t> bytes,
                                  const dos::File& module_file, const Text& path) {
  modules::ModSummary mod = modules::SummariseHeader(header);
  // Layout 1 only means that no 31-sample signature was found, so the bytes and the file size must
  // confirm the module. A header already marked not_mod keeps that mark.
  if (mod.layout == 1 && !mod.not_mod) {
    const auto size = module_file.Size();
    if (!size) dos::CheckIo(size.error(), "reading", path);
    mod.not_mod = !modules::TakesFifteenSampleModule(bytes, *size);
  }
  return mod;
}

}  // namespace

bool NamesModule(const ModuleRules& rules, const Text& name) {
  // Tested before the rules are asked, so such a name counts as a module under every rule set.
  if (common::LastThree(name) == "MOD") return true;
  return rules.NamesModule(Extension(common::CleanName(name)));
}

bool NamesModule(const Program& program, const Text& name) { return NamesModule(*program.settings.formats, name); }

std::optional<modules::ModSummary> DescribeOpenModule(const ModuleRules& rules, dos::File& module_file,
                                                      const Text& path, std::vector<std::uint8_t>& buffer,
                                                      const std::optional<std::span<const std::uint8_t>>& cached) {
  // The span owns nothing: the memory behind it must stay alive and unchanged until Describe has
  // returned.
  modules::HeaderBlock header{};
  const std::span<const std::uint8_t> bytes = rules.Read(module_file, path, buffer, header, cached);
  return rules.Describe(ReadModHeader(header, bytes, module_file, path), bytes, path);
}

Text ModuleOpenPath(const Program& program, const Text& cleaned) {
  Text open_path = cleaned;
  // SONG becomes SONG.MOD, while a name the rules already accept stays as it is.
  if (!NamesModule(program, cleaned)) open_path += ".MOD";
  return open_path;
}

std::optional<modules::ModSummary> AnalyseModule(Program& program, const Text& module_path, dos::File& module_file,
                                                 bool* not_a_file) {
  const Text cleaned = common::CleanName(module_path);
  const Text open_path = ModuleOpenPath(program, cleaned);
  // The read-ahead is asked with the completed path, the same one Open would get. On a hit its
  // file is moved out and Open is skipped, but early must live on because its bytes are used in
  // the last call.
  std::optional<modules::ModuleReadAhead::Early> early = program.read_ahead.Take(open_path);
  auto opened = early ? dos::Result<dos::File>(std::move(early->file)) : program.dos.Open(open_path.view());
  if (!opened) {
    // A caller that passes not_a_file handles a missing file itself, without a log entry or a
    // stop. The flag is only ever set to true here, so the caller must start it at false. Other
    // refusals, and callers passing null, go on to the orderly stop.
    if (not_a_file && program.dos.WhyRefused(open_path.view()).kind == dos::Dos::Refusal::Kind::kNoFile) {
      *not_a_file = true;
      return std::nullopt;
    }
    program.log.EndEntry({Outcome::kNotFound, cleaned.str()});
    StopOrderly(program, "^12" + cleaned + "^04 not found! ", open_path.view());
  }
  // From here the caller's module_file holds the open file, so it stays usable after the return.
  module_file = std::move(*opened);

  return DescribeOpenModule(*program.settings.formats, module_file, open_path, program.module_buffer,
                            early && early->bytes ? std::optional(std::span<const std::uint8_t>(*early->bytes))
                                                  : std::nullopt);
}

}  // namespace tunelore
