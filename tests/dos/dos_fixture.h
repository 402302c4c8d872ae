#pragma once
// A DOS layer whose drive C: is a temporary folder, started in that folder's root.

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "dos/dos.h"
#include "host/clock.h"
#include "support/temp_folder.h"

namespace dos_test {

// The host's time, moved on as far as a test likes: the files it makes keep the host's times.
class SkewedClock : public host::Clock {
 public:
  std::int64_t NowNs() const override { return host_.NowNs() + skew_ns; }
  std::chrono::nanoseconds Steady() const override { return host_.Steady(); }
  void Wait(std::chrono::milliseconds duration) override { host_.Wait(duration); }
  std::int64_t skew_ns = 0;

 private:
  host::HostClock host_;
};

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
    if (!file->ReadAt(0, {reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()})) return "<read error>";
    return bytes;
  }

  // Makes a file (or, with content nullopt, a folder) born after everything made through
  // here before, so that the search's order of making is not left to a tie within one tick
  // of the file system's clock.
  void MakeInTurn(const std::string& relative, std::optional<std::string> content, mode_t mode = 0644) {
    for (;;) {
      if (content) root.Write(relative, *content, mode);
      else root.MakeDir(relative);
      struct statx x;
      ASSERT_EQ(::statx(AT_FDCWD, (root / relative).c_str(), 0, STATX_BTIME, &x), 0);
      if (!(x.stx_mask & STATX_BTIME)) return;  // no birth times: inode numbers decide
      const std::int64_t born = x.stx_btime.tv_sec * 1'000'000'000LL + x.stx_btime.tv_nsec;
      if (born > last_birth_ns_) {
        last_birth_ns_ = born;
        return;
      }
      std::filesystem::remove(root / relative);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  support::TempFolder root;
  std::int64_t last_birth_ns_ = 0;
  std::unique_ptr<dos::Dos> dos;
};

}  // namespace dos_test
