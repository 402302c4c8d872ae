// ZIP and LZH archives are unpacked here with libarchive, entry by entry: every entry is
// checked again as libarchive reads it (a listing that lied is caught), each file is written
// under a number into the staging directory, and its bare name is kept for the move.

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "archivers/archive_listing.h"
#include "archivers/over_limit.h"
#include "archivers/unpack.h"
#include "host/file_tree.h"
#include "host/unique_fd.h"
#include "host/write_all.h"

namespace archivers {
namespace {

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using Reader = std::unique_ptr<archive, ArchiveCloser>;

std::string LibraryProblem(const UnpackJob& job, archive* a) {
  const char* text = archive_error_string(a);
  return job.archive + ": damaged archive (" + (text ? text : "unreadable") + ")";
}

EntryKind KindOf(archive_entry* entry) {
  if (archive_entry_hardlink(entry) != nullptr) return EntryKind::kLink;
  switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
      return EntryKind::kFile;
    case AE_IFDIR:
      return EntryKind::kDirectory;
    default:
      return EntryKind::kLink;
  }
}

// Writes the entry's data to a new file `number` in staging, counting bytes against the limit.
common::Problem WriteEntry(const UnpackJob& job, archive* a, archive_entry* entry, int staging_fd,
                       const std::string& number, std::uint64_t& bytes) {
  const unsigned mode = (archive_entry_perm(entry) & 0666) | 0400;
  host::UniqueFd out = host::CreateNewFileAt(staging_fd, number, mode);
  if (out.get() < 0) return "cannot write in " + job.staging + ": " + std::strerror(errno);
  char buffer[65536];
  while (true) {
    const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) return LibraryProblem(job, a);
    bytes += static_cast<std::uint64_t>(n);
    if (bytes > job.limits.max_bytes)
      return OverLimit(job.archive, Limit::kBytes, job.limits);
    if (const int err = host::WriteAll(out.get(), buffer, static_cast<std::size_t>(n)); err != 0)
      return "cannot write in " + job.staging + ": " + std::strerror(err);
  }
  // The change is the archive's modification time, which unzip and lhasa set too; the stamp
  // also keeps the order in which temp's files were made (see StampChanged).
  std::optional<std::int64_t> changed;
  if (archive_entry_mtime_is_set(entry)) changed = archive_entry_mtime(entry);
  if (const int error = host::StampChanged(out.get(), changed); error != 0)
    return "cannot write in " + job.staging + ": " + std::strerror(error);
  if (const int error = out.Close(); error != 0)
    return "cannot write in " + job.staging + ": " + std::strerror(error);
  return {};
}

common::Problem Unpack(const UnpackJob& job, int (*support)(archive*),
                       std::vector<StagedFile>& files) {
  Reader reader(archive_read_new());
  archive* a = reader.get();
  if (a == nullptr || support(a) != ARCHIVE_OK) return "cannot start libarchive";
  if (archive_read_open_memory(a, job.bytes.data(), job.bytes.size()) != ARCHIVE_OK)
    return LibraryProblem(job, a);

  std::uint64_t entries = 0;
  std::uint64_t bytes = 0;
  archive_entry* entry = nullptr;
  while (true) {
    const int next = archive_read_next_header(a, &entry);
    if (next == ARCHIVE_EOF) break;
    if (next < ARCHIVE_WARN) return LibraryProblem(job, a);
    if (++entries > job.limits.max_entries)
      return OverLimit(job.archive, Limit::kEntries, job.limits);
    const char* stored = archive_entry_pathname(entry);
    const ArchiveEntry checked{stored ? stored : "", KindOf(entry), 0};
    if (const common::Problem reason = UnsafeReason(checked))
      return job.archive + ": refused, entry \"" + Printable(checked.name) + "\" " + *reason;
    const std::string name = BareName(checked.name);
    if (checked.kind != EntryKind::kFile || !IsVisibleName(name)) continue;
    const std::string number = std::to_string(files.size());
    if (common::Problem problem = WriteEntry(job, a, entry, job.staging_fd, number, bytes)) return problem;
    files.push_back({host::JoinHostPath(job.staging, number), name});
  }
  return {};
}

}  // namespace

common::Problem UnpackZip(const UnpackJob& job, std::vector<StagedFile>& files) {
  return Unpack(job, archive_read_support_format_zip_seekable, files);
}

common::Problem UnpackLzh(const UnpackJob& job, std::vector<StagedFile>& files) {
  return Unpack(job, archive_read_support_format_lha, files);
}

}  // namespace archivers
