#pragma once
// Opens a module file and takes its header apart for the description.

#include <optional>

#include "dos/file.h"
#include "tunelore/program.h"

namespace tunelore {

// True when a file of this name is taken for a module: it ends in "MOD" or, with
// --all-formats, in the extension of another module format ("S3M", "XM", "IT", ...).
bool NamesModule(const ModuleRules& rules, const Text& name);
bool NamesModule(const Program& program, const Text& name);

// Reads the open module at path (its name in capitals, for the messages and the MOD rules'
// look at the extension) as the rules say and describes it: nothing when the rules do not.
// cached: the first bytes as the read-ahead found them, where it did. A failed read is a
// dos::IoFailure.
std::optional<modules::ModSummary> DescribeOpenModule(const ModuleRules& rules, dos::File& module_file,
                                                      const Text& path, std::vector<std::uint8_t>& buffer,
                                                      const std::optional<std::span<const std::uint8_t>>& cached);

// Cleans module_path (CleanName), adds ".MOD" when it does not name a module, opens that file
// into module_file and reads, in one read, its first bytes: the header (bytes behind a shorter
// file count as zero) and the patterns a 15-sample module is judged by. With --all-formats,
// the first kModuleReadLimit bytes, and the content decides: the MOD rules
// where a 31-sample signature (or the library's reading as a 15-sample module) says MOD, the
// module library for every other format. Returns the module's summary; nothing when the file
// is not described (another format, or with --all-formats no module the library reads). The
// file read ahead for the entry (program.read_ahead) is used where there is one. module_file
// is left open. A file that cannot be opened is an orderly stop with a message; with
// not_a_file given, a name that is no ordinary file (a FIFO, a folder, a device) sets it
// instead and gives nothing.
std::optional<modules::ModSummary> AnalyseModule(Program& program, const Text& module_path, dos::File& module_file,
                                                 bool* not_a_file = nullptr);
// The path AnalyseModule opens for a module path cleaned by CleanName: ".MOD" added where the
// name is not a module's.
Text ModuleOpenPath(const Program& program, const Text& cleaned);

}  // namespace tunelore
