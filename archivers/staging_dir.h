#pragma once
// The archiver unpacks into a fresh private directory made inside the target, and only the
// ordinary files found there are then moved, flat, into the target. Links, devices and files
// with a second name never leave it, and it goes away with everything in it.

#include <optional>
#include <string>
#include <vector>

namespace archivers {

class StagingDir {
 public:
  // Makes the directory inside parent; nothing, with problem set, when that fails.
  static std::optional<StagingDir> Make(const std::string& parent, std::string& problem);
  StagingDir(StagingDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  StagingDir& operator=(StagingDir&&) = delete;
  ~StagingDir();

  const std::string& path() const { return path_; }
  // Removes the directory and everything below it, never following a link; the problem or "".
  std::string Remove();

 private:
  explicit StagingDir(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

struct StagedFiles {
  std::vector<std::string> files;    // ordinary files with one name, anywhere below
  std::vector<std::string> refused;  // everything else that is not a directory
  std::string problem;               // a walk that failed
};

StagedFiles CollectStaged(const std::string& staging);

// Moves each file into target under its bare name, replacing a file of that name; the
// problem, naming the file, or "".
std::string MoveFlat(const std::vector<std::string>& files, const std::string& target);

}  // namespace archivers
