#pragma once
// What a Console asks of the backend that shows it. The console keeps the cells; a display
// either draws them (a terminal draws the rows that changed) or follows the text as it is
// written (a log takes the characters and line ends as a stream).

#include <bitset>
#include <cstdint>
#include <string_view>

#include "crt/console.h"

namespace crt {

// The screen as it stands when the console asks for it to be drawn.
struct Frame {
  const ScreenCells& cells;
  std::bitset<kRows> damaged;  // rows written since the last Draw (bit 0 is row 1)
  int cursor_x;                // the visible cursor, screen coordinates from 1
  int cursor_y;
};

class Display {
 public:
  virtual ~Display() = default;

  // The text as it is written at the cursor, for a backend that shows a stream: a log, or a
  // terminal before the program first takes the whole screen. The cells are already stored.
  virtual void StreamGlyph(std::uint8_t /*ch*/, std::uint8_t /*attr*/) {}
  // A run of characters in one attribute, as StreamGlyph for each.
  virtual void StreamGlyphs(std::string_view glyphs, std::uint8_t attr) {
    for (const char ch : glyphs) StreamGlyph(static_cast<std::uint8_t>(ch), attr);
  }
  virtual void StreamCarriageReturn() {}
  // The cursor went one row down and stays in `column` (screen coordinates from 1).
  virtual void StreamLineFeed(int /*column*/) {}
  virtual void StreamBackspace() {}
  // The text reached the window's right edge and goes on at `column` of the next row: a
  // screen shows the break, a log keeps the line whole.
  virtual void StreamWrap(int column) {
    StreamCarriageReturn();
    StreamLineFeed(column);
  }
  // The program set or cleared a window, moved the cursor or put cells itself: from now on it
  // uses the screen as a whole.
  virtual void TakeScreen() {}

  // True when the display wants what is pending drawn now rather than later.
  virtual bool DrawDue() { return false; }
  virtual void Draw(const Frame& frame) = 0;

  virtual void Beep() = 0;
  virtual void SetCursorShape(CursorShape shape) = 0;
  // A display nobody watches (a log) has the console skip its pauses.
  virtual bool SkipsPauses() const { return false; }
  // A display that takes the text only as a stream never looks at the cells, so the console
  // need not keep them.
  virtual bool KeepsCells() const { return true; }

  // Around a child program: hand over a sane terminal, then draw everything again, since the
  // child may have written over the screen.
  virtual void BeforeChild(const Frame& /*frame*/) {}
  virtual void AfterChild() {}
  // The progress a terminal shows in its title; the screen's cells are not touched for it.
  virtual void SetTitle(std::string_view /*title*/) {}
  // False where there is no title, so that none need be made.
  virtual bool ShowsTitle() const { return false; }
};

}  // namespace crt
