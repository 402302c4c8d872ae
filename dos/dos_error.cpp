/*
 * Turns failures into words and numbers: a host errno becomes a DOS number, and a DOS number with
 * its phrase and context becomes one report line. FromErrno folds many host errors onto few
 * numbers, so the errno cannot be got back from its result. No state is kept here.
 */
#include "dos/dos_error.h"

#include <cerrno>

namespace dos {

std::string_view Meaning(DosError error) {
  switch (error) {
    case DosError::kNone: return "no error";
    case DosError::kFileNotFound: return "file not found";
    case DosError::kPathNotFound: return "path not found";
    case DosError::kTooManyOpenFiles: return "too many open files";
    case DosError::kAccessDenied: return "access denied";
    case DosError::kInvalidHandle: return "invalid file handle";
    case DosError::kInvalidDrive: return "invalid drive";
    case DosError::kNoMoreFiles: return "no more files";
    case DosError::kGeneralFailure: return "general failure";
    case DosError::kReadPastEnd: return "read past end of file";
    case DosError::kDiskWrite: return "disk write error";
  }
  // Reached only by a value cast from outside the enumeration. With no default above, a compiler
  // can warn when a new enumerator has no phrase.
  return "unknown error";
}

DosError FromErrno(int err) {
  switch (err) {
    case 0: return DosError::kNone;
    case ENOENT: return DosError::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DosError::kPathNotFound;
    case EMFILE:
    case ENFILE: return DosError::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    // A name already taken and a directory that still holds entries both come out as number 5.
    case EEXIST:
    case ENOTEMPTY:
    case EBUSY:
    case ETXTBSY: return DosError::kAccessDenied;
    case EBADF: return DosError::kInvalidHandle;
    case ENODEV:
    case ENXIO: return DosError::kInvalidDrive;
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return DosError::kDiskWrite;
    default: return DosError::kGeneralFailure;
  }
}

std::string IoErrorReport(DosError error, std::string_view operation, std::string_view file) {
  std::string report = "I/O error " + std::to_string(Number(error)) + " (";
  report += Meaning(error);
  report += ")";
  // Each optional part brings its own leading blank, so an empty one leaves no gap: kDiskWrite,
  // "writing" and no file give "I/O error 101 (disk write error) writing".
  if (!operation.empty()) report.append(" ").append(operation);
  if (!file.empty()) report.append(" ").append(file);
  return report;
}

}  // namespace dos
