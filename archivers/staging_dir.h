#pragma once
// An archive is unpacked into a fresh private directory made inside the target, and only the
// ordinary files found there are then moved, flat, into the target. Links, devices, files
// with a second name and files whose names start with a dot (hidden in DOS terms, so tunelore
// would never delete them) never leave it, and it goes away with everything in it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/problem.h"
#include "host/unique_fd.h"

namespace archivers {

class StagingDir {
 public:
  // Makes the directory inside parent, locked as in use, or says why it cannot.
  static common::OrProblem<StagingDir> Make(const std::string& parent);
  StagingDir(StagingDir&& other) noexcept : path_(std::move(other.path_)), lock_(std::move(other.lock_)) {
    other.path_.clear();
  }
  StagingDir& operator=(StagingDir&&) = delete;
  ~StagingDir();

  const std::string& path() const { return path_; }
  // The directory, open (its lock's descriptor).
  int fd() const { return lock_.get(); }
  // Removes the directory and everything below it, never following a link.
  common::Problem Remove();
  // Removes everything inside it, the same way, for the next archive.
  common::Problem Empty();

 private:
  StagingDir(std::string path, host::UniqueFd lock) : path_(std::move(path)), lock_(std::move(lock)) {}
  std::string path_;
  host::UniqueFd lock_;  // says it is in use: another adapter's stale-removal leaves it alone
};

// Removes the staging directories that an adapter killed while it ran left in parent: those
// whose lock nobody holds. One run at a time uses a target (tunelore locks it), but its
// serving adapters each keep one for the whole run.
void RemoveStaleStaging(const std::string& parent);

struct StagedFile {
  std::string path;  // where it lies in the staging directory
  std::string name;  // the bare name it gets in the target
};

struct StagedFiles {
  std::vector<StagedFile> files;     // ordinary files with one name, anywhere below
  std::vector<std::string> refused;  // everything else that is not a directory
  std::uint64_t bytes = 0;           // the size of the files
  common::Problem problem;           // a walk that failed
};

// What a tool left in the staging directory; dot-named files are left out.
StagedFiles CollectStaged(const std::string& staging);

// A bare name that tunelore may see: not empty and not starting with a dot.
bool IsVisibleName(const std::string& name);

// Moves each file into target (open as target_fd) under its name, replacing a file of that
// name or of one that differs from it only in case; with fix_modes, files lose execute and
// setuid bits and become readable. The problem names the file. Reads the target once,
// whatever the count.
common::Problem MoveFlat(const std::vector<StagedFile>& files, const std::string& target,
                         int target_fd, bool fix_modes);

}  // namespace archivers
