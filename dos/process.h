#pragma once
// Child programs and the DOS command line.

#include <string>
#include <string_view>
#include <vector>

namespace dos {

struct ChildExit {
  bool started = false;
  int exit_code = 0;
};

// Starts a host program with its arguments in a host directory and waits for it. args are the
// arguments behind the program's own name (argv[1] on). Tests put a recording runner in its
// place.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  virtual ChildExit Run(const std::string& host_program, const std::vector<std::string>& args,
                        const std::string& host_cwd) = 0;
};

// Runs the program directly (posix_spawn, never a shell), inheriting the terminal and the
// environment. A child killed by a signal gives exit code 128 + the signal number.
class HostProcessRunner : public ProcessRunner {
 public:
  ChildExit Run(const std::string& host_program, const std::vector<std::string>& args,
                const std::string& host_cwd) override;
};

// DOS's words: every character of code 32 or less separates words; there is no quoting.
std::vector<std::string> SplitWords(std::string_view line);
// The program's arguments joined with blanks and split again by the DOS rule, so a quoted
// argument holding a blank is two words, as it was under DOS.
std::vector<std::string> CommandWords(int argc, const char* const* argv);

}  // namespace dos
