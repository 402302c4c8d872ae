#pragma once
// A run of tunelore over a temporary folder: the DOS layer started there, a memory console,
// and helpers to lay down and read back Renegade's files byte for byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "crt/console.h"
#include "crt/memory_display.h"
#include "dos/dos.h"
#include "host/manual_clock.h"
#include "support/null_runner.h"
#include "support/temp_folder.h"
#include "renegade/dir_record.h"
#include "tunelore/program.h"

namespace renegade_test {

using Bytes = std::vector<std::uint8_t>;

// A record's bytes as they lie in its file, whichever kind of record it is.
template <class Record>
std::span<std::uint8_t> BytesOf(Record& record) {
  if constexpr (requires { record.bytes(); }) return record.bytes();
  else return record.bytes;
}

// Bytes the system does not interpret: a pattern no field value looks like. layout is the
// record's layout, where it has one.
template <class Record, class... Layout>
Record PatternRecord(std::uint8_t seed, Layout... layout) {
  Record record(layout...);
  std::span<std::uint8_t> bytes = BytesOf(record);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed + 37 * i);
  return record;
}

// A short text written at a literal offset, as Renegade lays it down.
inline void PutText(std::span<std::uint8_t> bytes, std::size_t offset, std::string_view text) {
  bytes[offset] = static_cast<std::uint8_t>(text.size());
  std::copy(text.begin(), text.end(), bytes.begin() + offset + 1);
}

// A listing record as Renegade fills it in either layout: the upload date ("03/14/95" or
// "03/14/1995") and the day number behind it lie where the layout puts them, so a pointer read
// at the other layout's offset reads the day number instead.
inline renegade::DirRecord RenegadeDirRecord(renegade::ListingLayout layout, std::string_view name,
                                             std::string_view description, std::int32_t pointer) {
  renegade::DirRecord record(layout);
  auto bytes = record.bytes();
  PutText(bytes, 0, name);
  PutText(bytes, 13, description);
  PutText(bytes, 83, "THE SYSOP");
  const bool y2k = layout == renegade::ListingLayout::k148;
  PutText(bytes, 120, y2k ? "03/14/1995" : "03/14/95");
  const std::size_t day_at = y2k ? 131 : 129;
  bytes[day_at] = 0x3C;  // day 3900 after 1 Jan 1985
  bytes[day_at + 1] = 0x0F;
  record.SetExtendedPointer(pointer);
  return record;
}

template <class Record>
Bytes Concat(std::vector<Record> records) {
  Bytes out;
  for (auto& r : records) {
    std::span<std::uint8_t> bytes = BytesOf(r);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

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
