#include "tunelore/module_rules.h"

#include <algorithm>

#include "common/text_helpers.h"
#include "modules/fifteen_sample.h"
#include "common/md5.h"
#include "modules/module_formats.h"
#include "modules/sid_header.h"

namespace tunelore {
namespace {

// The header from the first bytes, zero behind a shorter file: the whole block is written, so
// that the caller need not clear it first.
void CopyHeader(std::span<const std::uint8_t> bytes, modules::HeaderBlock& header) {
  const std::size_t n = std::min(header.size(), bytes.size());
  std::copy_n(bytes.begin(), n, header.begin());
  std::fill(header.begin() + static_cast<std::ptrdiff_t>(n), header.end(), std::uint8_t{0});
}

class Mod final : public ModuleRules {
 public:
  bool NamesModule(std::string_view) const override { return false; }
  // The bytes a 15-sample module is judged by, which hold the header of either layout.
  std::span<const std::uint8_t> Read(dos::File& module_file, const common::Text& path, std::vector<std::uint8_t>& buffer,
                                     modules::HeaderBlock& header,
                                     std::optional<std::span<const std::uint8_t>> cached) const override {
    // Bytes the read-ahead holds are read where they are.
    std::span<const std::uint8_t> bytes;
    if (cached) {
      bytes = *cached;
    } else {
      if (buffer.size() < modules::kFifteenSampleJudgedBytes) buffer.resize(modules::kFifteenSampleJudgedBytes);
      const auto read = module_file.ReadAt(0, std::span(buffer).first(modules::kFifteenSampleJudgedBytes));
      if (!read) dos::CheckIo(read.error(), "reading", path);
      bytes = std::span(buffer).first(*read);
    }
    CopyHeader(bytes, header);
    return bytes;
  }
  std::optional<modules::ModSummary> Describe(const modules::ModSummary& mod, std::span<const std::uint8_t>,
                                              const common::Text&) const override {
    return mod.not_mod ? std::nullopt : std::optional(mod);
  }
  NotDescribed WhenNotDescribed() const override { return {"^04 is not a MOD module.", Outcome::kNotModModule}; }
};

class AllFormats final : public ModuleRules {
 public:
  explicit AllFormats(std::shared_ptr<const modules::SongLengths> lengths) : lengths_(std::move(lengths)) {}
  // SID tunes too, which the module library does not read.
  bool NamesModule(std::string_view extension) const override {
    return extension == "SID" || modules::IsModuleExtension(extension);
  }

  // Up to kModuleReadLimit bytes, into a buffer made once, not filled again for every module.
  std::span<const std::uint8_t> Read(dos::File& module_file, const common::Text& path, std::vector<std::uint8_t>& buffer,
                                     modules::HeaderBlock& header,
                                     std::optional<std::span<const std::uint8_t>>) const override {
    if (buffer.size() != modules::kModuleReadLimit) buffer.resize(modules::kModuleReadLimit);
    std::size_t filled = 0;
    while (filled < buffer.size()) {
      auto read = module_file.ReadAt(filled, std::span(buffer).subspan(filled));
      if (!read) dos::CheckIo(read.error(), "reading", path);
      if (*read == 0) break;
      filled += *read;
    }
    const std::span<const std::uint8_t> bytes = std::span(buffer).first(filled);
    CopyHeader(bytes, header);
    return bytes;
  }

  // The MOD rules where a 31-sample signature says MOD, the library where the content is
  // another format.
  std::optional<modules::ModSummary> Describe(const modules::ModSummary& mod, std::span<const std::uint8_t> bytes,
                                              const common::Text& path) const override {
    if (const std::optional<modules::SidTune> tune = modules::ReadSidHeader(bytes)) return Sid(*tune, bytes);
    if (modules::IsLongLayoutSignature(mod.signature)) return mod.not_mod ? std::nullopt : std::optional(mod);
    std::optional<modules::ModSummary> read = modules::ReadWithLibrary(bytes);
    // A 15-sample module stays with the MOD rules, its description as it always was; so does a
    // .MOD file that the library does not take, unless it is plainly no MOD.
    if (read && read->format.view() == "STK" && !mod.not_mod) return mod;
    if (!read && !mod.not_mod && common::LastThree(path) == "MOD") return mod;
    return read;
  }
  NotDescribed WhenNotDescribed() const override { return {"^04 is not a module.", Outcome::kNotModule}; }

 private:
  // The lengths are looked up by the MD5 of the whole file, which a file cut at the read's
  // limit is not.
  modules::ModSummary Sid(const modules::SidTune& tune, std::span<const std::uint8_t> bytes) const {
    if (!lengths_ || bytes.size() >= modules::kModuleReadLimit) return modules::SummariseSid(tune, {});
    return modules::SummariseSid(tune, lengths_->Find(common::Md5Hex(bytes)));
  }
  std::shared_ptr<const modules::SongLengths> lengths_;
};

}  // namespace

const ModuleRules& ModRules() {
  static const Mod rules;
  return rules;
}

const ModuleRules& AllFormatRules() {
  static const AllFormats rules(nullptr);
  return rules;
}

common::OrProblem<std::shared_ptr<const ModuleRules>> AllFormatRulesFor(const settings::Settings& from_environment) {
  using Chosen = common::OrProblem<std::shared_ptr<const ModuleRules>>;
  // The rules of every run without the setting live as long as the program.
  if (from_environment.song_lengths.empty()) return Chosen(std::shared_ptr<const ModuleRules>(&AllFormatRules(), [](const ModuleRules*) {}));
  common::OrProblem<modules::SongLengths> read = modules::SongLengths::Read(from_environment.song_lengths);
  if (!read) return Chosen::Failed(std::string(settings::kSongLengths) + ": " + read.problem());
  return Chosen(std::make_shared<const AllFormats>(std::make_shared<const modules::SongLengths>(std::move(*read))));
}

}  // namespace tunelore
