#pragma once
// Test backends: a display that keeps nothing but counts (the console itself holds the cells a
// test reads back through Console::CellAt and cells()).

#include <vector>

#include "crt/console.h"
#include "crt/display.h"

namespace crt {

class MemoryDisplay : public Display {
 public:
  int beeps() const { return beeps_; }
  int flushes() const { return flushes_; }
  CursorShape cursor_shape() const { return cursor_shape_; }
  // Where the visible cursor stood at the last flush (screen coordinates from 1).
  int cursor_x() const { return cursor_x_; }
  int cursor_y() const { return cursor_y_; }
  // Child programs handed the screen to and taken it back from.
  int children() const { return children_; }

  void Draw(const Frame& frame) override {
    ++flushes_;
    cursor_x_ = frame.cursor_x;
    cursor_y_ = frame.cursor_y;
  }
  void Beep() override { ++beeps_; }
  void SetCursorShape(CursorShape shape) override { cursor_shape_ = shape; }
  void AfterChild() override { ++children_; }

 private:
  int beeps_ = 0;
  int flushes_ = 0;
  int children_ = 0;
  int cursor_x_ = 1;
  int cursor_y_ = 1;
  CursorShape cursor_shape_ = CursorShape::kUnderline;
};

}  // namespace crt
