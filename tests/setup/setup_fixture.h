#pragma once
// A run of setup on the memory console in a temporary folder, with scripted keys that record
// the screen each time the program waits for one.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "crt/memory_display.h"
#include "dos/dos.h"
#include "host/manual_clock.h"
#include "setup/setup_driver.h"
#include "support/temp_folder.h"
#include "tot/key_source.h"
#include "tot/toolkit.h"

namespace setup_test {

using tot::Click;
using tot::Key;
using tot::KeyEvent;
namespace key = tot::key;

// What the user saw while the program waited for a key.
struct Snapshot {
  crt::ScreenCells cells;
  crt::CursorShape cursor_shape;
  int cursor_x, cursor_y;
  int beeps;
};

class RecordingKeys : public tot::KeySource {
 public:
  RecordingKeys(const crt::Console& console, const crt::MemoryDisplay& display)
      : console_(console), display_(display) {}
  void Push(const std::vector<KeyEvent>& events) { events_.insert(events_.end(), events.begin(), events.end()); }

  tot::KeyEvent ReadKey() override {
    snapshots.push_back({console_.cells(), display_.cursor_shape(), display_.cursor_x(), display_.cursor_y(),
                         display_.beeps()});
    if (next_ == events_.size()) throw std::runtime_error("the scripted keys ran out");
    return events_[next_++];
  }
  std::size_t unread() const { return events_.size() - next_; }

  std::vector<Snapshot> snapshots;

 private:
  const crt::Console& console_;
  const crt::MemoryDisplay& display_;
  std::vector<KeyEvent> events_;
  std::size_t next_ = 0;
};

inline crt::Cell CellOf(const crt::ScreenCells& cells, int x, int y) { return cells[(y - 1) * crt::kColumns + (x - 1)]; }

inline std::string RowText(const crt::ScreenCells& cells, int x, int y, int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text.push_back(static_cast<char>(CellOf(cells, x + i, y).ch));
  return text;
}

// The items that show the focus: a label in white on blue, a button caption in white on green.
inline std::string Focused(const crt::ScreenCells& cells) {
  struct Place {
    const char* name;
    int x, y;
    std::uint8_t focused_attr;
  };
  static constexpr Place kPlaces[] = {{"PKUNZIP", 16, 9, 0x1F}, {"ARJ", 20, 10, 0x1F}, {"LHARC", 18, 11, 0x1F},
                                      {"DATA", 20, 13, 0x1F},   {"OK", 23, 17, 0x2F},  {"CANCEL", 35, 17, 0x2F},
                                      {"HELP", 47, 17, 0x2F}};
  std::string focused;
  for (const Place& place : kPlaces) {
    if (CellOf(cells, place.x, place.y).attr != place.focused_attr) continue;
    if (!focused.empty()) focused += "+";
    focused += place.name;
  }
  return focused;
}

// A record's bytes with the four texts written over it: length byte and characters only.
inline std::vector<std::uint8_t> WithTexts(std::vector<std::uint8_t> bytes, const std::array<std::string, 4>& texts) {
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[i * 256] = static_cast<std::uint8_t>(texts[i].size());
    std::copy(texts[i].begin(), texts[i].end(), bytes.begin() + static_cast<std::ptrdiff_t>(i * 256 + 1));
  }
  return bytes;
}

// A 1024-byte TUNELORE.CFG: the four texts, each slot's bytes behind its text set to filler.
inline std::vector<std::uint8_t> ConfigBytes(const std::array<std::string, 4>& texts, std::uint8_t filler = 0) {
  return WithTexts(std::vector<std::uint8_t>(1024, filler), texts);
}

inline const std::array<std::string, 4> kDefaultTexts = {"\\PKZIP\\", "\\ARJ\\", "\\LZH\\", "\\BBS\\DATA\\"};
// Closes the about box that every run shows first.
inline const KeyEvent kCloseAbout = Key(key::kEnter);
// Closes the window that says, after a save, what tunelore will not find: here always at
// least FBASES.DAT.
inline const KeyEvent kCloseCheck = Key(key::kEnter);

// A console, its keys and the toolkit for one run of setup.
struct Session {
  crt::MemoryDisplay display;
  host::ManualClock clock;
  crt::Console console{display, clock};
  RecordingKeys keys{console, display};
  tot::Toolkit toolkit{console, keys};
};

class SetupTest : public ::testing::Test {
 protected:
  SetupTest() {
    auto started = dos::Dos::Start(dos::DriveMap::Default(), folder_.path().string());
    EXPECT_TRUE(started.ok());
    dos_ = std::move(*started);
  }

  std::filesystem::path ConfigPath() const { return folder_ / "TUNELORE.CFG"; }
  void WriteConfig(const std::vector<std::uint8_t>& bytes) { folder_.WriteBytes("TUNELORE.CFG", bytes); }
  std::vector<std::uint8_t> ReadConfig() const { return folder_.ReadBytes("TUNELORE.CFG"); }

  // Runs setup to its end with these keys; every key must be used.
  int Run(Session& run, const std::vector<KeyEvent>& events) {
    run.keys.Push(events);
    int exit_code = setup::RunSetup(run.toolkit, *dos_);
    EXPECT_EQ(run.keys.unread(), 0u) << "the run ended before all keys were read";
    return exit_code;
  }
  int Run(const std::vector<KeyEvent>& events) { return Run(session_, events); }

  static std::vector<KeyEvent> Typed(std::string_view text) {
    std::vector<KeyEvent> events;
    for (char c : text) events.push_back(Key(static_cast<unsigned char>(c)));
    return events;
  }
  static std::vector<KeyEvent> Repeat(KeyEvent event, int count) { return std::vector<KeyEvent>(count, event); }

  support::TempFolder folder_;
  std::unique_ptr<dos::Dos> dos_;
  Session session_;
  crt::MemoryDisplay& display = session_.display;
  crt::Console& console = session_.console;
  RecordingKeys& keys = session_.keys;
};

// Joins key lists into one script.
inline std::vector<KeyEvent> Script(std::initializer_list<std::vector<KeyEvent>> parts) {
  std::vector<KeyEvent> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

}  // namespace setup_test
