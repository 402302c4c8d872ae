#pragma once
// A run of tunelore over a temporary folder: the DOS layer started there, a memory console,
// and helpers to lay down and read back Renegade's files byte for byte.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "crt/console.h"
#include "crt/memory_display.h"
#include "dos/dos.h"
#include "host/manual_clock.h"
#include "support/null_runner.h"
#include "support/record_bytes.h"
#include "support/temp_folder.h"
#include "tunelore/program.h"

namespace renegade_test {

class RenegadeFixture : public ::testing::Test {
 protected:
  RenegadeFixture()
      : host_dir_(folder_.path().string()),
        dos_(std::move(*dos::Dos::Start(dos::DriveMap::Default(), host_dir_))),
        program_({*dos_, console_, runner_, wall_clock_, log_}, settings_) {
    data_path_ = dos_->CurrentDir() + "\\";
    settings_.config.Set(common::ConfigText::kDataPath, data_path_);
  }
  std::string HostPath(const std::string& name) const { return host_dir_ + "/" + name; }
  void PutFile(const std::string& name, const Bytes& bytes) const { folder_.WriteBytes(name, bytes); }
  Bytes GetFile(const std::string& name) const { return folder_.ReadBytes(name); }
  bool Exists(const std::string& name) const { return folder_.Exists(name); }

  // Every row of the screen, blanks at the right dropped, one line each; a full row goes on
  // in the next, as it was written, so that a text naming the temporary folder does not
  // break where the folder's length puts it.
  std::string Screen() const {
    std::string out;
    for (int y = 1; y <= crt::kRows; ++y) {
      std::string row;
      for (int x = 1; x <= crt::kColumns; ++x) row += static_cast<char>(console_.CellAt(x, y).ch);
      if (row.back() != ' ' && y < crt::kRows) {
        out += row;
        continue;
      }
      row.erase(row.find_last_not_of(' ') + 1);
      out += row + "\n";
    }
    return out;
  }

  support::TempFolder folder_;
  std::string host_dir_;
  std::unique_ptr<dos::Dos> dos_;
  crt::MemoryDisplay display_;
  host::ManualClock clock_;
  crt::Console console_{display_, clock_};
  support::NullRunner runner_;
  host::HostClock wall_clock_;
  tunelore::RunLog log_;
  tunelore::Settings settings_;  // the fixture's own: a test sets what its case needs
  tunelore::Program program_;
  std::string data_path_;  // the temporary folder as DOS names it, with a backslash
};

}  // namespace renegade_test
