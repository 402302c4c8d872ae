#pragma once
// An adapter program stands in for a DOS archiver under its name: it takes the command tail
// tunelore builds, turns the DOS paths in it into host paths, checks the archive's own
// headers and unpacks it flat into the target directory. Every failure ends it with exit
// code 1 and one line on standard error.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archivers/archive_listing.h"
#include "archivers/unpack.h"

namespace archivers {

struct Adapter {
  std::string_view name;  // "PKUNZIP.EXE"
  std::string_view verb;  // the tail's first word ("e"), or empty when there is none
  bool names_target;      // the target directory ends the tail; else the current one
  Listing (*list)(std::span<const std::uint8_t> archive);
  common::Problem (*unpack)(const UnpackJob& job, std::vector<StagedFile>& files);
  // Debian's arj never ends on a member whose bare name starts with a dot, so such an archive
  // is refused instead of unpacked without it.
  bool refuses_dot_names;
};

extern const Adapter kPkunzip;
extern const Adapter kArj;
extern const Adapter kLharc;

// The adapter whose name is the last part of a program's path, in either case, or null.
const Adapter* AdapterNamed(std::string_view program_path);

// The adapter that argv[0] names unpacks the archive of the command tail; any other name is
// a usage error (exit 1). envp: the environment, as main is given it. With host::kServeOption
// as its one argument, and the socket tunelore gives it as stdin, it serves one command line
// after another for the whole run, answering each with the exit code and the message that a
// start of its own under that command line's program name would have given.
int RunAdapterNamed(int argc, const char* const* argv, const char* const* envp);

}  // namespace archivers
