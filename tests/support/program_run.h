#pragma once
// Runs a built program as a user would: in a folder, with arguments, no terminal, its output
// captured.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace support {

struct ProgramRun {
  int exit_code = -1;  // 128 + the signal when a signal ended it
  std::string out;
  std::string err;
};

struct RunOptions {
  std::filesystem::path cwd = {};               // empty: the test's own
  std::map<std::string, std::string> extra_env = {};  // added to (or replacing in) the environment
  std::filesystem::path input = "/dev/null";     // standard input
};

// program is a path, or a name looked up in PATH.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& options = {});

}  // namespace support
