#pragma once
// Unpacking one archive, whose listing was found safe and within the limits, into a staging
// directory: in this process with libarchive (ZIP, LZH), or by Debian's arj, which libarchive
// cannot read. Both keep to the limits while they work and leave dot-named members out: the
// limits are checked against what the headers declare before anything is written, and again
// against what arrives, since declared sizes can lie.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archivers/staging_dir.h"
#include "settings/settings.h"

namespace archivers {

struct UnpackJob {
  std::string archive;       // the archive's DOS path, for messages
  std::string archive_host;  // its host path
  std::span<const std::uint8_t> bytes;  // the archive, mapped
  std::string staging;       // the staging directory, empty
  int staging_fd = -1;       // the staging directory, open
  settings::ArchiveLimits limits;
  std::optional<std::string> arj;  // Debian's arj, as found on PATH; nothing when it is not there
  std::vector<std::string> arj_environment;  // all arj is given, "NAME=value" each
};

// Each fills files with what is to be moved into the target; the problem, if any.
common::Problem UnpackZip(const UnpackJob& job, std::vector<StagedFile>& files);
common::Problem UnpackLzh(const UnpackJob& job, std::vector<StagedFile>& files);
common::Problem UnpackArj(const UnpackJob& job, std::vector<StagedFile>& files);

// The last component of a stored path, "/" or "\\" separating.
std::string BareName(const std::string& path);

// Entry names come from the archive; a message must stay one line.
std::string Printable(std::string name);

}  // namespace archivers
