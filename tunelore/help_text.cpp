#include "tunelore/help_text.h"

#include "common/reference.h"
#include "common/version.h"

namespace tunelore {

std::string HelpText() {
  const common::ProgramReference& reference = common::TuneloreReference();
  return R"(Usage: tunelore [--all-formats] LISTING MODE
       tunelore --all-areas [--all-formats] MODE
       tunelore --help | --version

Describes the MOD music modules of a Renegade BBS file area. Every entry of the
listing LISTING (a .DIR file in the data path of TUNELORE.CFG; ".DIR" may be
left off) that is a module, or a ZIP, ARJ or LZH archive holding one, gets its
description by MODE:
)" + common::HelpList(reference.modes) +
         R"(
Options:
)" + common::HelpList(reference.options) +
         R"(
TUNELORE.CFG (made by tunelore-setup) is read from the current directory; the
listing and EXTENDED.DAT are copied into backup/ there before the first change,
and archives are unpacked into temp/ there.

)" + common::HelpSettingsAndExitCodes(reference) +
         R"(
The manual: TUNELORE.DOC, and tunelore(1).
)";
}

std::string VersionText() { return std::string("tunelore ") + common::kVersion + "\n"; }

}  // namespace tunelore
