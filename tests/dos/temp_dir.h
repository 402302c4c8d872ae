/*
 * Gives a test a new directory under /tmp, with helpers that take names relative to it, and
 * deletes the whole tree when the object dies.
 */
#pragma once
// A temporary host folder owned by one test, removed with everything in it.

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace dos_test {

class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char name[] = "/tmp/dos_test_XXXXXX";
    path_ = ::mkdtemp(name);
  }
  ~TempDir() {
    // With an error code remove_all reports failure without throwing, which in a destructor would
    // end the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // A copy's destructor would delete the folder while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

  void Write(const std::string& relative, const std::string& content, mode_t mode = 0644) const {
    std::filesystem::path file = *this / relative;
    std::filesystem::create_directories(file.parent_path());
    // The unnamed stream is closed at the end of this statement, before chmod, which sets the mode
    // regardless of the umask.
    std::ofstream(file, std::ios::binary) << content;
    ::chmod(file.c_str(), mode);
  }
  void MakeDir(const std::string& relative) const {
    std::filesystem::create_directories(*this / relative);
  }
  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(*this / relative);
  }
  std::string Read(const std::string& relative) const {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(*this / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::string path_;
};

}  // namespace dos_test
