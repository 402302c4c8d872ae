#include "archivers/staging_dir.h"

#include <unordered_map>

#include "common/ascii_case.h"
#include "host/file_tree.h"

namespace archivers {

namespace {

constexpr std::string_view kStagingPrefix = ".unpack-";

std::string RemoveTree(const std::string& path) {
  const std::error_code error = host::RemoveTree(path);
  return error ? "cannot remove " + path + ": " + error.message() : "";
}

}  // namespace

std::optional<StagingDir> StagingDir::Make(const std::string& parent, std::string& problem) {
  std::error_code error;
  std::optional<std::string> path = host::MakeUniqueDirectory(parent, kStagingPrefix, error);
  if (!path) {
    problem = "cannot make a directory in " + parent + ": " + error.message();
    return std::nullopt;
  }
  return StagingDir(std::move(*path));
}

StagingDir::~StagingDir() {
  if (!path_.empty()) Remove();
}

std::string StagingDir::Remove() {
  std::string problem = RemoveTree(path_);
  path_.clear();
  return problem;
}

void RemoveStaleStaging(const std::string& parent) {
  std::error_code error;
  for (const host::TreeEntry& entry : host::ReadDirectory(parent, error))
    if (entry.name.starts_with(kStagingPrefix) && entry.type == host::EntryType::kDirectory) RemoveTree(entry.path);
}

bool IsVisibleName(const std::string& name) { return !name.empty() && name.front() != '.'; }

StagedFiles CollectStaged(const std::string& staging) {
  StagedFiles staged;
  std::error_code error;
  for (host::TreeEntry& entry : host::ReadTree(staging, error)) {
    if (entry.type == host::EntryType::kDirectory) continue;
    if (entry.type != host::EntryType::kFile || entry.links != 1) {
      staged.refused.push_back(std::move(entry.name));
    } else if (IsVisibleName(entry.name)) {
      staged.bytes += entry.size;
      staged.files.push_back({std::move(entry.path), std::move(entry.name)});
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
  for (const host::TreeEntry& entry : host::ReadDirectory(target, error))
    if (entry.type != host::EntryType::kDirectory) present[common::AsciiLower(entry.name)].push_back(entry.name);
  if (error) return "cannot read " + target + ": " + error.message();

  for (const StagedFile& file : files) {
    const std::string destination = host::JoinHostPath(target, file.name);
    if (fix_modes) error = host::MakeReadWriteOnly(file.path);
    std::vector<std::string>& variants = present[common::AsciiLower(file.name)];
    for (const std::string& other : variants)
      if (!error && other != file.name) error = host::RemoveFile(host::JoinHostPath(target, other));
    if (!error) error = host::MoveFile(file.path, destination);
    if (error) return "cannot move " + destination + " into place: " + error.message();
    variants.assign(1, file.name);
  }
  return {};
}

}  // namespace archivers
