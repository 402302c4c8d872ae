#pragma once
// A DOS layer whose drive C: is a temporary folder, started in that folder's root.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dos/dos.h"
#include "support/temp_folder.h"

namespace dos_test {

class DosTest : public ::testing::Test {
 protected:
  void SetUp() override { Restart(""); }

  // Starts again in a folder below the drive root ("" is the root).
  void Restart(const std::string& start_dir) {
    dos::DriveMap drives;
    drives.Map('C', root.path());
    dos::Result<std::unique_ptr<dos::Dos>> started =
        dos::Dos::Start(drives, (start_dir.empty() ? root.path() : root / start_dir).string());
    ASSERT_TRUE(started.ok()) << dos::Number(started.error());
    dos = std::move(*started);
  }

  std::string ReadAll(const std::string& path) {
    dos::Result<dos::File> file = dos->Open(path);
    if (!file) return "<error " + std::to_string(dos::Number(file.error())) + ">";
    std::string bytes(*file->Size(), '\0');
    file->ReadAt(0, {reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()});
    return bytes;
  }

  support::TempFolder root{"dos-test"};
  std::unique_ptr<dos::Dos> dos;
};

}  // namespace dos_test
