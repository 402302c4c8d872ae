#pragma once
// Child programs and the DOS command line. Every child of every program here is started by
// RunChild: directly (never a shell), with its output caught, and tied to the life of the
// program that started it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct ChildExit {
  bool started = false;
  int exit_code = 0;                        // a child killed by a signal: 128 + the signal
  int start_errno = 0;                      // why it could not be started
  std::string output;                       // what it wrote to stdout and stderr, the last part
};

struct ChildStart {
  std::string program;             // host path
  std::vector<std::string> args;   // behind the program's own name (argv[1] on)
  std::string cwd;                 // host directory it starts in
  std::vector<std::string> environment;  // "NAME=value" each: all the child is given
  std::uint64_t max_file_size = 0;  // the largest file it may write; 0: no limit of ours
  bool own_session = false;         // no controlling terminal, so it cannot ask anything
};

// The last bytes of a child's output that are kept; a chatty child is read to its end.
inline constexpr std::size_t kMaxChildOutput = 4096;

// Starts the child and waits for it. stdin is /dev/null; stdout and stderr are caught. The
// child is killed when the starting program dies, also when that happens before it runs.
ChildExit RunChild(const ChildStart& start);

// Sets the signal to be ignored in this program. Children get every signal at its default
// and an empty mask, as a program started from a shell does.
void IgnoreSignal(int signal);

// Starts a host program with its arguments in a host directory and waits for it. Tests put a
// recording runner in its place.
class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  virtual ChildExit Run(const std::string& host_program, const std::vector<std::string>& args,
                        const std::string& host_cwd) = 0;
};

// RunChild with the environment it is given for its children.
class HostProcessRunner : public ProcessRunner {
 public:
  explicit HostProcessRunner(std::vector<std::string> environment = {}) : environment_(std::move(environment)) {}
  ChildExit Run(const std::string& host_program, const std::vector<std::string>& args,
                const std::string& host_cwd) override;

 private:
  std::vector<std::string> environment_;
};

// The first absolute directory of the PATH value that holds an executable file `name`.
// Empty and relative entries are skipped: the current directory may hold unpacked files.
std::optional<std::string> FindOnPath(std::string_view name, std::string_view path_value);

// A child's environment from a list of "NAME=value" entries ended by a null pointer (as main
// is given its own), without the named variables.
std::vector<std::string> EnvironmentOf(const char* const* entries, const std::vector<std::string_view>& without = {});

}  // namespace host
