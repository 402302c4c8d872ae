#pragma once
// The PC text console as a DOS program sees it: an 80x25 screen of cells (a CP437 character
// and an attribute), a text window, a cursor and a current text attribute. Output is drawn by
// a Display backend: a real terminal, plain lines for a log, or memory for tests.

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "host/clock.h"

namespace crt {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

using ScreenCells = std::array<Cell, kColumns * kRows>;

enum class CursorShape { kHidden, kUnderline, kHalfBlock };

class Display;  // crt/display.h

class Console {
 public:
  // start_attr is the attribute "found under the cursor": light grey on black on a terminal.
  Console(Display& display, host::Clock& clock, std::uint8_t start_attr = 0x07);
  ~Console();  // draws what is pending

  // The text window, in screen coordinates counted from 1; the cursor goes to its top left.
  void SetWindow(int left, int top, int right, int bottom);
  // Clears the window in the current attribute; the cursor goes to its top left.
  void ClearWindow();
  // Cursor inside the window, counted from 1.
  void GotoXY(int x, int y);
  int WhereX() const;
  int WhereY() const;

  // A value of 16 or more sets the low four bits and the blink bit; background unchanged.
  void SetTextColor(int value);
  // Background bits 4 to 6 (value & 7); foreground and blink unchanged.
  void SetTextBackground(int value);
  std::uint8_t text_attr() const;
  void set_text_attr(std::uint8_t attr);
  std::uint8_t start_attr() const;

  // Writes bytes at the cursor: bell 7, backspace 8, line feed 10 and carriage return 13 act;
  // every other byte is a character. Wraps at the window's right edge, scrolls at its bottom.
  void Write(std::string_view bytes);
  void WriteLn(std::string_view bytes = {});  // then carriage return and line feed

  // Draws what is pending, then waits on the clock (a plain backend skips the wait).
  void Pause(int milliseconds);
  // Draws what is pending now.
  void Flush();
  // Around a child program: hand the terminal over in a sane state, then take it back and
  // draw the whole screen again.
  void BeforeChild();
  void AfterChild();
  // The terminal's title (shown at the next draw; nothing where there is no title).
  void SetTitle(std::string_view title);
  // False where the display shows no title.
  bool ShowsTitle() const;

  // Direct cell access for the toolkit, in screen coordinates counted from 1.
  Cell CellAt(int x, int y) const;
  void PutCell(int x, int y, Cell cell);
  const ScreenCells& cells() const;
  void SetCursorShape(CursorShape shape);
  // Places the hardware cursor at a screen position without moving the text cursor.
  void PlaceCursor(int x, int y);
  void Beep();

  struct State;

 private:
  Display& display_;
  host::Clock& clock_;
  std::unique_ptr<State> state_;
};

}  // namespace crt
