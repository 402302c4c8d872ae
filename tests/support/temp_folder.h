#pragma once
// A folder of the test's own under the system's temporary folder, removed with everything in
// it when the test ends, and small helpers to lay down and read back files byte for byte.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace support {

std::string ReadFile(const std::filesystem::path& file);
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& file);
// Creates the folders on the way; the file gets mode (before the umask).
void WriteFile(const std::filesystem::path& file, std::string_view bytes, mode_t mode = 0644);
void WriteBytes(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

class TempFolder {
 public:
  // The folder's own name is a valid 8.3 name ("tl" and six letters or digits), so that a
  // DOS path through it is the same whatever else the temporary folder holds: a longer
  // name would get a ~N alias, which depends on its neighbours.
  TempFolder();
  // In parent instead of the system's temporary folder.
  explicit TempFolder(const std::filesystem::path& parent);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(std::string_view relative) const { return path_ / relative; }

  void Write(std::string_view relative, std::string_view bytes, mode_t mode = 0644) const {
    WriteFile(*this / relative, bytes, mode);
  }
  void WriteBytes(std::string_view relative, std::span<const std::uint8_t> bytes) const {
    support::WriteBytes(*this / relative, bytes);
  }
  std::string Read(std::string_view relative) const { return ReadFile(*this / relative); }
  std::vector<std::uint8_t> ReadBytes(std::string_view relative) const { return support::ReadBytes(*this / relative); }
  bool Exists(std::string_view relative) const { return std::filesystem::exists(*this / relative); }
  void MakeDir(std::string_view relative) const { std::filesystem::create_directories(*this / relative); }

 private:
  std::filesystem::path path_;
};

}  // namespace support
