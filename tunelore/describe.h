#pragma once
// One file described on its own, outside any listing: a module, or a ZIP, ARJ or LZH archive
// holding one, which tunelore's own unpacker unpacks into a scratch folder of the run.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos.h"
#include "host/process.h"
#include "modules/mod_header.h"
#include "renegade/extended_texts.h"
#include "tunelore/module_rules.h"

namespace tunelore {

// How an archive of one kind is unpacked (describe.cpp).
struct ArchiveKind;

// Unpacks one archive: the adapter named ("PKUNZIP.EXE", "ARJ.EXE", "LHARC.EXE") with the
// words of its command tail, started in the host folder cwd. Tests put a recording one here.
class ScratchUnpacker {
 public:
  virtual ~ScratchUnpacker() = default;
  virtual host::ChildExit Run(std::string_view adapter, const std::vector<std::string>& words,
                              const std::string& cwd) = 0;
};

// What became of one file, in the order of the exit codes: a run of several ends with the
// highest.
enum class Described { kDescribed, kArchiveFailed, kNotModule, kNoModule, kUnreadable };

struct Description {
  Described outcome = Described::kDescribed;
  modules::ModSummary summary{};  // kDescribed: what the module's header gave
  std::string problem{};          // otherwise: why, one line naming the file
};

// The exit code of an outcome.
int DescribedCode(Described outcome);

// The summary line, or mode 4's labelled lines, of a described module.
enum class DescriptionForm { kShort, kLong };
renegade::TextLines DescriptionLines(const modules::ModSummary& summary, DescriptionForm form);

class Describer {
 public:
  // dos: started with the default drive map (every host path has a DOS path on C:);
  // scratch_parent: the host folder the scratch folder is made in at the first archive.
  Describer(dos::Dos& dos, const ModuleRules& rules, ScratchUnpacker& unpacker, std::string scratch_parent);
  ~Describer();
  Describer(const Describer&) = delete;
  Describer& operator=(const Describer&) = delete;

  // host_path: as the user gave it, for the messages too.
  Description Describe(const std::string& host_path);
  // Removes the scratch folder and everything in it (also done when the describer goes):
  // nothing, or why it could not be.
  std::optional<std::string> RemoveScratch();

 private:
  Description DescribeModule(const std::string& host_path, const common::Text& name, dos::File& file);
  Description DescribeArchive(const std::string& host_path, const ArchiveKind& kind);
  std::optional<std::string> MakeScratch();
  void EmptyScratch();

  dos::Dos& dos_;
  const ModuleRules& rules_;
  ScratchUnpacker& unpacker_;
  std::string scratch_parent_;
  std::string scratch_host_{};  // made at the first archive
  std::string scratch_dos_{};
  std::vector<std::uint8_t> buffer_{};  // the bounded read of a module, made once
};

}  // namespace tunelore
