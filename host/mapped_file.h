#pragma once
// Files mapped into memory. An archive mapped read-only: its headers are read where they lie,
// so the memory an archive takes is the pages its headers touch, whatever the file's size. A
// file mapped for writes: stores into it reach the file without a call each.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace host {

// Gives back the pages of bytes[0, done) that a forward scan has read, when bytes lie in the
// file mapped last: the kernel drops them and reads them again from the file if they are
// needed. Other memory is left alone. A scan through gigabytes of junk thus stays small.
void ReleaseBehind(std::span<const std::uint8_t> bytes, std::size_t done);

class MappedFile {
 public:
  // The file mapped, or nothing with err set to the errno.
  static std::optional<MappedFile> Open(const std::string& path, int& err);
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&&) = delete;
  ~MappedFile();

  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

 private:
  MappedFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

// The first bytes of an open file, mapped for reading and writing and shared with the file.
class WritableMapping {
 public:
  // The blocks are taken first (a store into a mapped hole on a full disk would end the
  // program with SIGBUS); nothing when they or the mapping cannot be had, or size is 0.
  static std::optional<WritableMapping> Map(int fd, std::size_t size);
  WritableMapping(WritableMapping&& other) noexcept;
  WritableMapping& operator=(WritableMapping&& other) noexcept;
  ~WritableMapping();

  std::span<std::uint8_t> bytes() const { return {data_, size_}; }

 private:
  WritableMapping(std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace host
