/*
 * Gives unpacking a locked private directory under the target, sorts what was left there and moves
 * the acceptable files out. StagingDir owns both the directory and its lock. CollectStaged only
 * reads the tree and MoveFlat moves the files it lists, so both must run before Empty or Remove.
 * The same lock lets RemoveStaleStaging tell an abandoned directory from one in use.
 */
#include "archivers/staging_dir.h"

#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "common/ascii_case.h"
#include "host/file_tree.h"
#include "host/folder_lock.h"

namespace archivers {

namespace {

constexpr std::string_view kStagingPrefix = ".unpack-";

common::Problem RemoveTree(const std::string& path) {
  if (const int err = host::RemoveTree(path); err != 0) return "cannot remove " + path + ": " + std::strerror(err);
  return std::nullopt;
}

}  // namespace

common::OrProblem<StagingDir> StagingDir::Make(const std::string& parent) {
  int err = 0;
  std::optional<std::string> path = host::MakeUniqueDirectory(parent, kStagingPrefix, err);
  if (!path)
    return common::OrProblem<StagingDir>::Failed("cannot make a directory in " + parent + ": " + std::strerror(err));
  host::UniqueFd lock = host::LockFolder(*path);
  if (!lock.valid()) {
    // The message is built first because removing the directory may overwrite errno.
    const std::string problem = "cannot lock " + *path + ": " + std::strerror(errno);
    (void)RemoveTree(*path);
    return common::OrProblem<StagingDir>::Failed(problem);
  }
  return StagingDir(std::move(*path), std::move(lock));
}

StagingDir::~StagingDir() {
  // The path is empty after a move or an explicit Remove, so removal is not tried twice.
  if (!path_.empty()) Remove();
}

common::Problem StagingDir::Remove() {
  common::Problem problem = RemoveTree(path_);
  // Cleared even when removal failed, so the destructor does not retry; the lock goes last,
  // keeping stale removal off a half-removed tree.
  path_.clear();
  lock_.reset();
  return problem;
}

common::Problem StagingDir::Empty() {
  int err = 0;
  for (const host::TreeEntry& entry : host::ReadDirectory(path_, err))
    if (common::Problem problem = RemoveTree(entry.path)) return problem;
  if (err != 0) return "cannot read " + path_ + ": " + std::strerror(err);
  return std::nullopt;
}

void RemoveStaleStaging(const std::string& parent) {
  int err = 0;
  for (const host::TreeEntry& entry : host::ReadDirectory(parent, err)) {
    if (!entry.name.starts_with(kStagingPrefix) || entry.type != host::EntryType::kDirectory) continue;
    // Held until the end of this pass, so the tree is removed under the lock; a folder that cannot
    // be locked is left alone.
    const host::UniqueFd unused = host::LockFolder(entry.path);
    if (unused.valid()) (void)RemoveTree(entry.path);
  }
}

bool IsVisibleName(const std::string& name) { return !name.empty() && name.front() != '.'; }

StagedFiles CollectStaged(const std::string& staging) {
  StagedFiles staged;
  int err = 0;
  for (host::TreeEntry& entry : host::ReadTree(staging, err)) {
    if (entry.type == host::EntryType::kDirectory) continue;
    // This test comes before the dot test, so a hidden link is reported as refused, while a hidden
    // ordinary file is dropped silently.
    if (entry.type != host::EntryType::kFile || entry.links != 1) {
      staged.refused.push_back(std::move(entry.name));
    } else if (IsVisibleName(entry.name)) {
      staged.bytes += entry.size;
      staged.files.push_back({std::move(entry.path), std::move(entry.name)});
    }
  }
  if (err != 0) staged.problem = "cannot read " + staging + ": " + std::strerror(err);
  return staged;
}

common::Problem MoveFlat(const std::vector<StagedFile>& files, const std::string& target,
                         int target_fd, bool fix_modes) {
  // DOS names know no case: a file whose name differs only in case is the file being
  // overwritten, so it goes (a directory of that name stays and the move fails).
  std::unordered_map<std::string, std::vector<std::string>> present;
  int err = 0;
  for (std::string& name : host::NamesOfNonDirectoriesAt(target_fd, err))
    present[common::AsciiLower(name)].push_back(std::move(name));
  if (err != 0) return "cannot read " + target + ": " + std::strerror(err);

  for (const StagedFile& file : files) {
    const std::string destination = host::JoinHostPath(target, file.name);
    if (fix_modes) err = host::MakeReadWriteOnly(file.path);
    std::vector<std::string>& variants = present[common::AsciiLower(file.name)];
    for (const std::string& other : variants)
      if (err == 0 && other != file.name) err = host::RemoveFile(host::JoinHostPath(target, other));
    if (err == 0) err = host::MoveFile(file.path, destination);
    if (err != 0) return "cannot move " + destination + " into place: " + std::strerror(err);
    // Later files in the same batch see this one: after A.MOD, a.mod finds A.MOD here, removes it
    // and takes its place.
    variants.assign(1, file.name);
  }
  return {};
}

}  // namespace archivers
