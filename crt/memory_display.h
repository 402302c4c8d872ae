#pragma once
// Test backends: a display that keeps nothing but counts (the console itself holds the cells a
// test reads back through Console::CellAt and cells()), and a clock that records pauses.

#include <vector>

#include "crt/console.h"
#include "crt/display.h"

namespace crt {

class MemoryDisplay : public Display {
 public:
  // Display overrides are declared in crt/display.h's interface.
  int beeps() const { return beeps_; }
  int flushes() const { return flushes_; }
  CursorShape cursor_shape() const { return cursor_shape_; }

  // (overrides go here)

 private:
  int beeps_ = 0;
  int flushes_ = 0;
  CursorShape cursor_shape_ = CursorShape::kUnderline;
};

class RecordingClock : public Clock {
 public:
  void Pause(int milliseconds) override { pauses.push_back(milliseconds); }
  std::vector<int> pauses;
};

}  // namespace crt
