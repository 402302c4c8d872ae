// ZIP and LZH archives are unpacked here with libarchive, entry by entry: every entry is
// checked again as libarchive reads it (a listing that lied is caught), each file is written
// under a number into the staging directory, and its bare name is kept for the move.

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "archivers/archive_listing.h"
#include "archivers/unpack.h"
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
std::string WriteEntry(const UnpackJob& job, archive* a, archive_entry* entry, int staging_fd,
                       const std::string& number, std::uint64_t& bytes) {
  const mode_t mode = (archive_entry_perm(entry) & 0666) | 0400;
  host::UniqueFd out(::openat(staging_fd, number.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (out.get() < 0) return "cannot write in " + job.staging + ": " + std::strerror(errno);
  char buffer[65536];
  while (true) {
    const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) return LibraryProblem(job, a);
    bytes += static_cast<std::uint64_t>(n);
    if (bytes > job.limits.max_bytes)
      return job.archive + ": refused, it unpacks to more than " +
             std::to_string(job.limits.max_bytes) + " bytes";
    if (const int err = host::WriteAll(out.get(), buffer, static_cast<std::size_t>(n)); err != 0)
      return "cannot write in " + job.staging + ": " + std::strerror(err);
  }
  // The directory search gives temp's files in the order they were made, told by their birth
  // times. Files made within one clock tick would share one; a change of a file whose times
  // were just read is stamped with the fine clock, and the next file is born after it. The
  // change is the archive's modification time, which unzip and lhasa set too.
  struct stat status {};
  timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
  if (archive_entry_mtime_is_set(entry)) times[1] = {archive_entry_mtime(entry), 0};
  if (::fstat(out.get(), &status) != 0 || ::futimens(out.get(), times) != 0)
    return "cannot write in " + job.staging + ": " + std::strerror(errno);
  if (const int error = out.Close(); error != 0)
    return "cannot write in " + job.staging + ": " + std::strerror(error);
  return {};
}

std::string Unpack(const UnpackJob& job, int (*support)(archive*),
                   std::vector<StagedFile>& files) {
  Reader reader(archive_read_new());
  archive* a = reader.get();
  if (a == nullptr || support(a) != ARCHIVE_OK) return "cannot start libarchive";
  if (archive_read_open_filename(a, job.archive_host.c_str(), 65536) != ARCHIVE_OK)
    return LibraryProblem(job, a);
  host::UniqueFd staging(::open(job.staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (staging.get() < 0) return "cannot open " + job.staging + ": " + std::strerror(errno);

  std::uint64_t entries = 0;
  std::uint64_t bytes = 0;
  archive_entry* entry = nullptr;
  while (true) {
    const int next = archive_read_next_header(a, &entry);
    if (next == ARCHIVE_EOF) break;
    if (next < ARCHIVE_WARN) return LibraryProblem(job, a);
    if (++entries > job.limits.max_entries)
      return job.archive + ": refused, it holds more than " +
             std::to_string(job.limits.max_entries) + " entries";
    const char* stored = archive_entry_pathname(entry);
    const ArchiveEntry checked{stored ? stored : "", KindOf(entry), 0};
    const std::string reason = UnsafeReason(checked);
    if (!reason.empty())
      return job.archive + ": refused, entry \"" + Printable(checked.name) + "\" " + reason;
    const std::string name = BareName(checked.name);
    if (checked.kind != EntryKind::kFile || !IsVisibleName(name)) continue;
    const std::string number = std::to_string(files.size());
    std::string problem = WriteEntry(job, a, entry, staging.get(), number, bytes);
    if (!problem.empty()) return problem;
    files.push_back({job.staging + "/" + number, name});
  }
  return {};
}

}  // namespace

std::string UnpackZip(const UnpackJob& job, std::vector<StagedFile>& files) {
  return Unpack(job, archive_read_support_format_zip_seekable, files);
}

std::string UnpackLzh(const UnpackJob& job, std::vector<StagedFile>& files) {
  return Unpack(job, archive_read_support_format_lha, files);
}

}  // namespace archivers
