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
  std::string (*unpack)(const UnpackJob& job, std::vector<StagedFile>& files);
  // Debian's arj never ends on a member whose bare name starts with a dot, so such an archive
  // is refused instead of unpacked without it.
  bool refuses_dot_names;
};

extern const Adapter kPkunzip;
extern const Adapter kArj;
extern const Adapter kLharc;

// envp: the environment, as main is given it. With host::kServeOption as its one argument,
// and the socket tunelore gives it as stdin, it serves one command tail after another for
// the whole run, answering each with the exit code and the message that a start of its own
// would have given.
int RunAdapter(const Adapter& adapter, int argc, const char* const* argv, const char* const* envp);

}  // namespace archivers
