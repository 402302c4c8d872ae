#pragma once
// An archive mapped read-only: its headers are read where they lie, so the memory an archive
// takes is the pages its headers touch, whatever the file's size.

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
  // The file mapped, or nothing with problem set.
  static std::optional<MappedFile> Open(const std::string& path, std::string& problem);
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&&) = delete;
  ~MappedFile();

  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

 private:
  MappedFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace host
