#pragma once
// DOS error numbers, returned by value beside results, and the input/output error report.

#include <cassert>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/short_text.h"

namespace dos {

// A DOS error is never dropped unread: a caller that has nothing to do about one says so.
enum class [[nodiscard]] DosError : int {
  kNone = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInvalidDrive = 15,
  kNoMoreFiles = 18,
  kGeneralFailure = 31,  // a host failure DOS has no closer number for (EIO, ...)
  kReadPastEnd = 100,  // run-time error: read past the end of a file
  kDiskWrite = 101,    // run-time error: a write that wrote fewer bytes than asked
};

inline int Number(DosError e) { return static_cast<int>(e); }

// "file not found", "read past end of file", ...
std::string_view Meaning(DosError error);

// Maps a host errno onto the DOS number a DOS program would have seen.
DosError FromErrno(int err);

// The input/output error report, one line for standard error:
// "I/O error 100 (read past end of file) reading TUNELORE.CFG".
std::string IoErrorReport(DosError error, std::string_view operation, std::string_view file);

// Thrown by program code for a failure that ends the program with the report; the program's
// main catches it, restores the terminal, prints IoErrorReport and exits with the number.
struct IoFailure {
  DosError error;
  std::string operation;  // "reading", "writing", "opening", "creating", "deleting", ...
  std::string file;
  // The line under the report where the failing code knows what to do better than the host
  // can tell (a file cut short, for one); "" for most.
  std::string next_line{};
};

// The one way program code turns a failed DOS call into that failure; kNone goes on.
inline void CheckIo(DosError error, std::string_view operation, std::string_view file) {
  if (error != DosError::kNone) throw IoFailure{error, std::string(operation), std::string(file)};
}
template <std::size_t Max>
void CheckIo(DosError error, std::string_view operation, const common::ShortText<Max>& file) {
  CheckIo(error, operation, file.view());
}

// A value or the DOS error that kept it from being made; never ok without its value.
template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}
  // kNone is no reason for a missing value: it is taken as a general failure.
  Result(DosError error) : error_(error == DosError::kNone ? DosError::kGeneralFailure : error) {
    assert(error != DosError::kNone);
  }

  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  DosError error() const { return error_; }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }

 private:
  std::optional<T> value_;
  DosError error_ = DosError::kNone;
};

}  // namespace dos
