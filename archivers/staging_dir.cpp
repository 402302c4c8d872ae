#include "archivers/staging_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "common/ascii_case.h"
#include "host/folder_lock.h"

namespace archivers {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kStagingPrefix = ".unpack-";

// Directories an archiver made may lack write permission; open them up first.
std::string RemoveTree(const std::string& path) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(path, error), end; !error && it != end;
       it.increment(error)) {
    if (it->symlink_status(error).type() == fs::file_type::directory)
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  error.clear();
  fs::remove_all(path, error);
  return error ? "cannot remove " + path + ": " + error.message() : "";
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

std::optional<StagingDir> StagingDir::Make(const std::string& parent, std::string& problem) {
  std::string pattern = (fs::path(parent) / (std::string(kStagingPrefix) + "XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) {
    problem = "cannot make a directory in " + parent + ": " + std::strerror(errno);
    return std::nullopt;
  }
  host::UniqueFd lock = host::LockFolder(pattern);
  if (!lock.valid()) {
    problem = "cannot lock " + pattern + ": " + std::strerror(errno);
    RemoveTree(pattern);
    return std::nullopt;
  }
  return StagingDir(std::move(pattern), std::move(lock));
}

StagingDir::~StagingDir() {
  if (!path_.empty()) Remove();
}

std::string StagingDir::Remove() {
  std::string problem = RemoveTree(path_);
  path_.clear();
  lock_.reset();
  return problem;
}

std::string StagingDir::Empty() {
  std::error_code error;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
  std::vector<std::string> inside;
  for (fs::directory_iterator it(path_, error), end; !error && it != end; it.increment(error))
    inside.push_back(it->path().string());
  if (error) return "cannot read " + path_ + ": " + error.message();
  for (const std::string& path : inside)
    if (std::string problem = RemoveTree(path); !problem.empty()) return problem;
  return {};
}

void RemoveStaleStaging(const std::string& parent) {
  std::error_code error;
  for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
    if (!it->path().filename().string().starts_with(kStagingPrefix) ||
        it->symlink_status(error).type() != fs::file_type::directory)
      continue;
    const host::UniqueFd unused = host::LockFolder(it->path().string());
    if (unused.valid()) RemoveTree(it->path().string());
  }
}

bool IsVisibleName(const std::string& name) { return !name.empty() && name.front() != '.'; }

StagedFiles CollectStaged(const std::string& staging) {
  StagedFiles staged;
  std::error_code error;
  for (fs::recursive_directory_iterator it(staging, error), end; !error && it != end;
       it.increment(error)) {
    const fs::file_status status = it->symlink_status(error);
    if (error) break;
    if (status.type() == fs::file_type::directory) continue;
    std::string name = it->path().filename().string();
    if (status.type() != fs::file_type::regular || fs::hard_link_count(it->path(), error) != 1) {
      staged.refused.push_back(std::move(name));
    } else if (IsVisibleName(name)) {
      staged.bytes += fs::file_size(it->path(), error);
      staged.files.push_back({it->path().string(), std::move(name)});
    }
  }
  if (error) staged.problem = "cannot read " + staging + ": " + error.message();
  return staged;
}

std::string MoveFlat(const std::vector<StagedFile>& files, const std::string& target,
                     bool fix_modes) {
  // DOS names know no case: a file whose name differs only in case is the file being
  // overwritten, so it goes (a directory of that name stays and the move fails).
  std::unordered_map<std::string, std::vector<std::string>> present;
  std::error_code error;
  for (fs::directory_iterator it(target, error), end; !error && it != end; it.increment(error)) {
    if (it->symlink_status(error).type() == fs::file_type::directory) continue;
    const std::string name = it->path().filename().string();
    present[common::AsciiLower(name)].push_back(name);
  }
  if (error) return "cannot read " + target + ": " + error.message();

  for (const StagedFile& file : files) {
    const fs::path destination = fs::path(target) / file.name;
    if (fix_modes) MakeOrdinary(file.path, error);
    std::vector<std::string>& variants = present[common::AsciiLower(file.name)];
    for (const std::string& other : variants)
      if (!error && other != file.name) fs::remove(fs::path(target) / other, error);
    if (!error) fs::rename(file.path, destination, error);
    if (error) return "cannot move " + destination.string() + " into place: " + error.message();
    variants.assign(1, file.name);
  }
  return {};
}

}  // namespace archivers
