#pragma once
// Open files: a host file descriptor opened read/write, and a typed file of fixed-size records
// on top of it, as a DOS program sees `file of Record`. Every record travels in one pread or
// pwrite, so a record on disk is always either its old or its new bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "dos/dos_error.h"

namespace dos {

class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  bool is_open() const { return fd_ >= 0; }

  // Reads up to out.size() bytes at offset; the count may be short at the end of the file.
  Result<std::size_t> ReadAt(std::uint64_t offset, std::span<std::uint8_t> out);
  // Writes at offset; a gap behind the old end reads as zero bytes. A short write, ENOSPC or
  // EFBIG is error 101.
  Result<std::size_t> WriteAt(std::uint64_t offset, std::span<const std::uint8_t> in);
  Result<std::uint64_t> Size() const;
  DosError Close();

 private:
  int fd_ = -1;
};

// A file of fixed-size records with a current position counted in records.
class RecordFile {
 public:
  RecordFile() = default;
  RecordFile(File file, std::size_t record_size)
      : file_(std::move(file)), record_size_(record_size ? record_size : 1) {}

  bool is_open() const { return file_.is_open(); }
  std::size_t record_size() const { return record_size_; }
  std::int64_t position() const { return position_; }

  // Positions at a zero-based record index; a negative index is refused with error 100
  // (there is no such record to read or write).
  DosError Seek(std::int64_t index);
  // Reads the whole record at the position and moves past it; a missing or partial record is
  // error 100. The span holds one record (record_size() bytes; a longer one is cut).
  DosError Read(std::span<std::uint8_t> record);
  // Writes the whole record at the position and moves past it; a short write is error 101.
  DosError Write(std::span<const std::uint8_t> record);
  // DOS's block read and write: up to out.size() / record_size() records at the position in
  // one system call, giving the count of whole records done and moving past them. A short
  // count is not an error here; the caller decides (end of file, disk full).
  Result<std::size_t> ReadBlock(std::span<std::uint8_t> out);
  Result<std::size_t> WriteBlock(std::span<const std::uint8_t> in);
  // Size in whole records; a partial record at the end does not count.
  Result<std::int64_t> RecordCount() const;
  // True when the position is at or behind the last whole record.
  Result<bool> Eof() const;
  DosError Close();

 private:
  std::uint64_t Offset(std::int64_t index) const;

  File file_;
  std::size_t record_size_ = 1;
  std::int64_t position_ = 0;
};

}  // namespace dos
