#pragma once
// A run of tunelore over a temporary folder: the DOS layer started there, a memory console,
// and helpers to lay down and read back Renegade's files byte for byte.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "crt/console.h"
#include "dos/dos.h"
#include "harness/program_harness.h"
#include "support/record_bytes.h"
#include "support/temp_folder.h"
#include "tunelore/program.h"

namespace renegade_test {

class RenegadeFixture : public ::testing::Test {
 protected:
  RenegadeFixture()
      : host_dir_(folder_.path().string()),
        dos_(std::move(*dos::Dos::Start(dos::DriveMap::Default(), host_dir_))),
        harness_(*dos_),
        data_path_(dos_->CurrentDir() + "\\"),
        program_(ProgramOverDataPath()) {}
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
  tunelore_test::ProgramHarness harness_;
  std::string data_path_;  // the temporary folder as DOS names it, with a backslash
  tunelore::Program& program_;
  host::ManualClock& clock_ = harness_.clock;
  crt::Console& console_ = program_.console;
  tunelore::Settings& settings_ = harness_.settings;  // the fixture's own: a test sets what its case needs

 private:
  tunelore::Program& ProgramOverDataPath() {
    harness_.settings.config.Set(common::ConfigText::kDataPath, data_path_);
    return harness_.program();
  }
};

}  // namespace renegade_test
