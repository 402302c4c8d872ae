#include "archivers/staging_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace archivers {
namespace fs = std::filesystem;

std::optional<StagingDir> StagingDir::Make(const std::string& parent, std::string& problem) {
  std::string pattern = (fs::path(parent) / ".unpack-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    problem = "cannot make a directory in " + parent + ": " + std::strerror(errno);
    return std::nullopt;
  }
  return StagingDir(std::move(pattern));
}

StagingDir::~StagingDir() {
  if (!path_.empty()) Remove();
}

std::string StagingDir::Remove() {
  std::error_code error;
  // An archiver may have made directories without write permission; open them up first.
  for (fs::recursive_directory_iterator it(path_, error), end; !error && it != end;
       it.increment(error)) {
    if (it->symlink_status(error).type() == fs::file_type::directory)
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  error.clear();
  fs::remove_all(path_, error);
  std::string problem = error ? "cannot remove " + path_ + ": " + error.message() : "";
  path_.clear();
  return problem;
}

StagedFiles CollectStaged(const std::string& staging) {
  StagedFiles staged;
  std::error_code error;
  for (fs::recursive_directory_iterator it(staging, error), end; !error && it != end;
       it.increment(error)) {
    const fs::file_status status = it->symlink_status(error);
    if (error) break;
    if (status.type() == fs::file_type::directory) continue;
    const std::string path = it->path().string();
    if (status.type() == fs::file_type::regular && fs::hard_link_count(path, error) == 1)
      staged.files.push_back(path);
    else
      staged.refused.push_back(it->path().filename().string());
  }
  if (error) staged.problem = "cannot read " + staging + ": " + error.message();
  return staged;
}

std::string MoveFlat(const std::vector<std::string>& files, const std::string& target) {
  for (const std::string& file : files) {
    std::error_code error;
    // Scratch copies: readable and writable as the archive says, never executable or setuid.
    fs::permissions(file, fs::perms::owner_read, fs::perm_options::add, error);
    if (!error) {
      const fs::perms kept =
          fs::status(file, error).permissions() &
          (fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
           fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
      if (!error) fs::permissions(file, kept, fs::perm_options::replace, error);
    }
    const fs::path destination = fs::path(target) / fs::path(file).filename();
    if (!error) fs::rename(file, destination, error);
    if (error) return "cannot move " + destination.string() + " into place: " + error.message();
  }
  return {};
}

}  // namespace archivers
