#include "dos/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace dos {
namespace {

// A failed write: disk full and file too large are both DOS's "wrote fewer bytes than asked".
DosError WriteError(int err) {
  DosError error = FromErrno(err);
  return error == DosError::kDiskWrite || error == DosError::kGeneralFailure ? DosError::kDiskWrite
                                                                             : error;
}

}  // namespace

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

File::~File() { Close(); }

Result<std::size_t> File::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) {
  for (;;) {
    ssize_t n = ::pread(fd_, out.data(), out.size(), static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return FromErrno(errno);
  }
}

Result<std::size_t> File::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> in) {
  for (;;) {
    ssize_t n = ::pwrite(fd_, in.data(), in.size(), static_cast<off_t>(offset));
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return WriteError(errno);
  }
}

Result<std::uint64_t> File::Size() const {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return FromErrno(errno);
  return static_cast<std::uint64_t>(st.st_size);
}

DosError File::Close() {
  if (fd_ < 0) return DosError::kNone;
  int fd = std::exchange(fd_, -1);
  // Linux releases the descriptor even when close reports an error; never close it twice.
  if (::close(fd) != 0 && errno != EINTR) return WriteError(errno);
  return DosError::kNone;
}

DosError RecordFile::Seek(std::int64_t index) {
  if (index < 0) return DosError::kReadPastEnd;
  position_ = index;
  return DosError::kNone;
}

DosError RecordFile::Read(std::span<std::uint8_t> record) {
  record = record.first(std::min(record.size(), record_size_));
  Result<std::size_t> n = file_.ReadAt(Offset(position_), record);
  if (!n) return n.error();
  if (*n != record.size()) return DosError::kReadPastEnd;
  ++position_;
  return DosError::kNone;
}

DosError RecordFile::Write(std::span<const std::uint8_t> record) {
  record = record.first(std::min(record.size(), record_size_));
  Result<std::size_t> n = file_.WriteAt(Offset(position_), record);
  if (!n) return n.error();
  if (*n != record.size()) return DosError::kDiskWrite;
  ++position_;
  return DosError::kNone;
}

Result<std::size_t> RecordFile::ReadBlock(std::span<std::uint8_t> out) {
  std::size_t wanted = out.size() / record_size_;
  Result<std::size_t> n = file_.ReadAt(Offset(position_), out.first(wanted * record_size_));
  if (!n) return n.error();
  std::size_t records = *n / record_size_;
  position_ += static_cast<std::int64_t>(records);
  return records;
}

Result<std::size_t> RecordFile::WriteBlock(std::span<const std::uint8_t> in) {
  std::size_t wanted = in.size() / record_size_;
  Result<std::size_t> n = file_.WriteAt(Offset(position_), in.first(wanted * record_size_));
  if (!n) return n.error();
  std::size_t records = *n / record_size_;
  position_ += static_cast<std::int64_t>(records);
  return records;
}

Result<std::int64_t> RecordFile::RecordCount() const {
  Result<std::uint64_t> size = file_.Size();
  if (!size) return size.error();
  return static_cast<std::int64_t>(*size / record_size_);
}

Result<bool> RecordFile::Eof() const {
  Result<std::int64_t> count = RecordCount();
  if (!count) return count.error();
  return position_ >= *count;
}

DosError RecordFile::Close() { return file_.Close(); }

std::uint64_t RecordFile::Offset(std::int64_t index) const {
  return static_cast<std::uint64_t>(index) * record_size_;
}

}  // namespace dos
