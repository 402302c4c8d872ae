#include "archivers/staging_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/ascii_case.h"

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

namespace {

// DOS names know no case: a file whose name differs only in its letters' case is the file
// being overwritten, so it goes (a directory of that name stays and the move fails).
void RemoveCaseVariants(const fs::path& target, const std::string& name, std::error_code& error) {
  for (fs::directory_iterator it(target, error), end; !error && it != end; it.increment(error)) {
    const std::string other = it->path().filename().string();
    if (other != name && common::SameLetters(other, name) &&
        it->symlink_status(error).type() != fs::file_type::directory && !error)
      fs::remove(it->path(), error);
  }
}

// Scratch copies: readable and writable as the archive says, never executable or setuid.
void MakeOrdinary(const std::string& file, std::error_code& error) {
  fs::permissions(file, fs::perms::owner_read, fs::perm_options::add, error);
  if (error) return;
  const fs::perms kept = fs::status(file, error).permissions() &
                         (fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                          fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  if (!error) fs::permissions(file, kept, fs::perm_options::replace, error);
}

}  // namespace

std::string MoveFlat(const std::vector<std::string>& files, const std::string& target) {
  for (const std::string& file : files) {
    const std::string name = fs::path(file).filename().string();
    const fs::path destination = fs::path(target) / name;
    std::error_code error;
    MakeOrdinary(file, error);
    if (!error) RemoveCaseVariants(target, name, error);
    if (!error) fs::rename(file, destination, error);
    if (error) return "cannot move " + destination.string() + " into place: " + error.message();
  }
  return {};
}

}  // namespace archivers
