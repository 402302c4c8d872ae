#pragma once
// Modules of the other tracker formats (S3M, XM, IT and the rest), read with the module
// library rather than a reader per format.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "modules/mod_header.h"

namespace modules {

// How much of a module file is read: the headers, orders, instruments and patterns of real
// modules lie well within it, and a huge or endless file costs no more than this.
inline constexpr std::size_t kModuleReadLimit = std::size_t{4} << 20;

// Nothing when the module library can be loaded; else why it cannot (the loader's words).
// The library is loaded at its first use.
std::optional<std::string> ModuleLibraryProblem();

// True for the extension of a module format that the library reads ("S3M", "XM", "IT",
// "MOD", ...), given in capitals as Renegade stores names.
bool IsModuleExtension(std::string_view extension);

// The library's reading of a module's first bytes: format (its short name in capitals),
// title, orders played, samples, instruments, patterns. Nothing when the library does not
// take the bytes for a module. Samples are loaded only where the counts need them (a load
// without them found neither samples nor instruments); plugins never are.
std::optional<ModSummary> ReadWithLibrary(std::span<const std::uint8_t> bytes);

}  // namespace modules
