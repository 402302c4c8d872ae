#pragma once
// Runs a built program as a user would: in a directory, with arguments, output captured.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace e2e {

struct ProgramRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs program with args in cwd; standard output and error go to files (not a terminal).
// extra_env entries are added to (or replace in) the environment.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& cwd,
                      const std::map<std::string, std::string>& extra_env = {});

// A fresh directory under the system's temporary folder, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string ReadFile(const std::filesystem::path& file);
void WriteFile(const std::filesystem::path& file, const std::string& bytes);

}  // namespace e2e
