#pragma once
// An adapter program stands in for a DOS archiver under its name: it takes the command tail
// tunelore builds, turns the DOS paths in it into host paths and has Debian's archiver
// unpack the archive flat into the target directory. Every failure ends it with exit code 1
// and one line on standard error.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archivers/archive_listing.h"

namespace archivers {

struct Adapter {
  std::string_view name;          // "PKUNZIP.EXE"
  std::string_view verb;          // the tail's first word ("e"), or empty when there is none
  bool names_target;              // the target directory ends the tail; else the current one
  std::string_view tool;          // the program run, found on PATH
  std::string_view tool_package;  // the Debian package that has it
  std::vector<std::string_view> option_variables;  // environment the tool reads options from
  Listing (*list)(std::span<const std::uint8_t> archive);
  // The tool's words behind its name, unpacking archive into dir (its working directory),
  // flat, overwriting, quietly.
  std::vector<std::string> (*arguments)(const std::string& archive, const std::string& dir);
};

extern const Adapter kPkunzip;
extern const Adapter kArj;
extern const Adapter kLharc;

int RunAdapter(const Adapter& adapter, int argc, const char* const* argv);

}  // namespace archivers
