/*
 * Maps whole files for reading, or a descriptor for shared writing, and unmaps them when the
 * owning object goes. MappedFile::Open also notes its range in mapped, and ReleaseBehind drops
 * pages only inside that range. A move leaves the source null, so each mapping is unmapped once.
 */
#include "host/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "host/unique_fd.h"

namespace host {

namespace {

// The file mapped last: only its pages may be dropped, since other memory would lose its
// contents.
std::span<const std::uint8_t> mapped;

}  // namespace

std::optional<MappedFile> MappedFile::Open(const std::string& path, int& err) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0) {
    err = errno;
    return std::nullopt;
  }
  const auto size = static_cast<std::size_t>(st.st_size);
  // mmap refuses a length of 0, so an empty file gets a null address and nothing to unmap.
  void* data = size == 0 ? nullptr : ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0);
  const int map_error = errno;
  if (data == MAP_FAILED) {
    err = map_error;
    return std::nullopt;
  }
  // A later Open takes this over, and ReleaseBehind then does nothing for the earlier file.
  mapped = {static_cast<const std::uint8_t*>(data), size};
  return MappedFile(static_cast<const std::uint8_t*>(data), size);
}

void ReleaseBehind(std::span<const std::uint8_t> bytes, std::size_t done) {
  if (mapped.empty() || bytes.data() < mapped.data() ||
      bytes.data() + bytes.size() > mapped.data() + mapped.size())
    return;
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
  // The start rounds up and the end down, so that only whole finished pages go: with 4096-byte
  // pages, start 5000 and done 10000 give 8192 to 12288.
  const std::uintptr_t first = (start + page - 1) / page * page;
  const std::uintptr_t end = (start + std::min(done, bytes.size())) / page * page;
  // A dropped page is read from the file again if touched.
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile::~MappedFile() {
  // Cleared before unmapping, since other memory may later get the same addresses.
  if (data_ == mapped.data()) mapped = {};
  if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

std::optional<WritableMapping> WritableMapping::Map(int fd, std::size_t size) {
  // Grows the file and reserves its blocks first: storing to a mapped page past the file's end, or
  // with no disk space left, would raise SIGBUS.
  if (size == 0 || ::posix_fallocate(fd, 0, static_cast<off_t>(size)) != 0) return std::nullopt;
  void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (data == MAP_FAILED) return std::nullopt;
  return WritableMapping(static_cast<std::uint8_t*>(data), size);
}

WritableMapping::WritableMapping(WritableMapping&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

WritableMapping& WritableMapping::operator=(WritableMapping&& other) noexcept {
  if (this != &other) {
    // The mapping held so far must go first, or its address would be lost.
    if (data_ != nullptr) ::munmap(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

WritableMapping::~WritableMapping() {
  if (data_ != nullptr) ::munmap(data_, size_);
}

}  // namespace host
