/*
 * Builds the help and version texts as plain strings and leaves the printing to the caller. The
 * modes, options, settings and exit codes come from the shared program reference, with fixed prose
 * between them.
 */
#include "tunelore/help_text.h"

#include "common/reference.h"
#include "common/version.h"
#include "tunelore/options.h"

namespace tunelore {

std::string HelpText() {
  const common::ProgramReference& reference = common::TuneloreReference();
  // Raw strings print exactly as they stand, including the line break right after each opening
  // parenthesis, so indenting their text to match the code would change the output.
  return UsageText() + R"(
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
and archives are unpacked into temp/ there. --describe and --files-bbs need none
of these: FILE and FOLDER are host paths, and archives are unpacked into a
scratch folder in TMPDIR (default /tmp) that goes at the end.

)" + common::HelpSettingsAndExitCodes(reference) +
         R"(
The manual: TUNELORE.DOC, and tunelore(1).
)";
}

std::string VersionText() { return std::string("tunelore ") + common::kVersion + "\n"; }

}  // namespace tunelore
