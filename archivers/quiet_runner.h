#pragma once
// Running Debian's archivers for an adapter: found on PATH, started directly (no shell) in
// their own session with no terminal, stdin, stdout and stderr on /dev/null, so they can
// neither ask anything nor scribble over tunelore's screen.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dos/process.h"

namespace archivers {

// The first absolute directory of the PATH value that holds an executable file `name`.
// Empty and relative entries are skipped: the current directory holds unpacked files.
std::optional<std::string> FindOnPath(std::string_view name, std::string_view path_value);

// The adapter's own environment without the named variables, "NAME=value" each.
std::vector<std::string> EnvironmentWithout(const std::vector<std::string_view>& names);

class QuietProcessRunner : public dos::ProcessRunner {
 public:
  explicit QuietProcessRunner(std::vector<std::string> environment)
      : environment_(std::move(environment)) {}
  // args are the words behind the program name.
  dos::ChildExit Run(const std::string& host_program, const std::vector<std::string>& args,
                     const std::string& host_cwd) override;

 private:
  std::vector<std::string> environment_;
};

}  // namespace archivers
