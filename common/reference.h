#pragma once
// The options, settings and exit codes of the three programs, written once: --help is made
// from these tables, and a test holds README.md, doc/REFERENCE.md, TUNELORE.DOC and the man
// pages to them word for word.

#include <span>
#include <string>
#include <string_view>

namespace common {

struct ReferenceEntry {
  std::string_view name;     // "--all-formats", "TUNELORE_DRIVES", "2 to 101"
  std::string_view meaning;  // plain words, no markup
};

struct ProgramReference {
  std::string_view program;  // "tunelore", "tunelore-setup", "dirview"
  std::span<const ReferenceEntry> modes;  // tunelore's process modes; empty for the others
  std::span<const ReferenceEntry> options;
  std::span<const ReferenceEntry> settings;
  std::span<const ReferenceEntry> exit_codes;
};

const ProgramReference& TuneloreReference();
const ProgramReference& SetupReference();
const ProgramReference& DirviewReference();

// Every setting of every program, in the order of doc/REFERENCE.md's table.
std::span<const ReferenceEntry> AllSettings();

// A list as --help shows it: each name indented by two, its meaning beside it in one column
// (below the name when the name is wider), wrapped between words within 80 columns.
std::string HelpList(std::span<const ReferenceEntry> entries);
// The settings and the exit codes of a program under their headings, as every --help ends.
std::string HelpSettingsAndExitCodes(const ProgramReference& reference);

}  // namespace common
