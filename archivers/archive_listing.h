#pragma once
// What an archive says it holds, read from its own headers before any archiver runs, so that
// an archive that tries to write outside the target directory is refused whole.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/problem.h"

namespace archivers {

enum class EntryKind {
  kFile,       // an ordinary file: the only kind that is unpacked
  kDirectory,  // a directory entry; we unpack flat, so it makes nothing
  kLabel,      // a volume or chapter label: no file
  kLink,       // a symbolic or hard link, a device or any other special file
};

struct ArchiveEntry {
  std::string name;  // the stored path, separators as stored
  EntryKind kind = EntryKind::kFile;
  std::uint64_t size = 0;  // the unpacked size the header declares
};

struct Listing {
  std::vector<ArchiveEntry> entries;
  common::Problem problem;  // why the archive is damaged; nothing when the headers read cleanly
};

// A listing that says only why the archive cannot be read.
inline Listing Damaged(std::string problem) { return Listing{{}, std::move(problem)}; }

Listing ListZip(std::span<const std::uint8_t> archive);
Listing ListArj(std::span<const std::uint8_t> archive);
Listing ListLzh(std::span<const std::uint8_t> archive);

// Why an entry must not be unpacked ("has an absolute path", "is a link or special file"), or
// nothing when it is harmless.
common::Problem UnsafeReason(const ArchiveEntry& entry);

}  // namespace archivers
