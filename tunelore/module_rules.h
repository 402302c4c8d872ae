#pragma once
// How a run tells modules and describes them: the MOD rules alone, or with --all-formats the
// module library for every other format too. main chooses one for the whole run.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "common/short_text.h"
#include "dos/file.h"
#include "common/problem.h"
#include "modules/mod_header.h"
#include "modules/song_lengths.h"
#include "settings/settings.h"
#include "tunelore/run_log.h"

namespace tunelore {

// A file that the rules do not describe: the words the screen shows after its name, and the
// log's outcome.
struct NotDescribed {
  const char* message;
  Outcome outcome;
};

class ModuleRules {
 public:
  virtual ~ModuleRules() = default;
  // True when a name with this extension (in capitals, not "MOD") names a module.
  virtual bool NamesModule(std::string_view extension) const = 0;
  // Reads what the rules look at, in one read into buffer (made once for the run): the
  // first bytes, the header copied into header (zero behind a shorter file). cached is what
  // the read-ahead found of them in the host's cache, where it did: read where they lie, as
  // the span returned may be.
  virtual std::span<const std::uint8_t> Read(dos::File& module_file, const common::Text& path,
                                             std::vector<std::uint8_t>& buffer, modules::HeaderBlock& header,
                                             std::optional<std::span<const std::uint8_t>> cached) const = 0;
  // The description from the MOD rules' reading and the bytes read; nothing when none.
  virtual std::optional<modules::ModSummary> Describe(const modules::ModSummary& mod, std::span<const std::uint8_t> bytes,
                                                      const common::Text& path) const = 0;
  virtual NotDescribed WhenNotDescribed() const = 0;
};

const ModuleRules& ModRules();
const ModuleRules& AllFormatRules();  // --all-formats
// The rules of --all-formats for a run: with the song lengths setting given, the songs of SID
// tunes timed by that database, read here; else AllFormatRules(). Why the database cannot be
// read, otherwise.
common::OrProblem<std::shared_ptr<const ModuleRules>> AllFormatRulesFor(const settings::Settings& from_environment);

}  // namespace tunelore
