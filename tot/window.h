#pragma once
// A framed window on the console: single-line frame in the border colour, interior in the body
// colour, an optional title centred in the top border, a close icon "[■]" at the frame's third
// to fifth columns, and a shadow two columns wide on the right and one row deep below. The
// cells it covers are saved when it is drawn and put back when it is removed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "crt/console.h"

namespace tot {

struct WindowColors {
  std::uint8_t border = 0x4C;
  std::uint8_t body = 0x4F;
  std::uint8_t title = 0x4E;
  std::uint8_t icons = 0x43;
};

class Window {
 public:
  Window() = default;
  Window(int left, int top, int right, int bottom, std::string title = {});

  void Place(int left, int top, int right, int bottom);
  // A colour of 0 leaves that colour as it is.
  void SetColors(std::uint8_t border, std::uint8_t body, std::uint8_t title, std::uint8_t icons);
  const WindowColors& colors() const { return colors_; }

  int left() const { return left_; }
  int top() const { return top_; }
  int right() const { return right_; }
  int bottom() const { return bottom_; }
  int interior_width() const { return right_ - left_ - 1; }
  int interior_height() const { return bottom_ - top_ - 1; }
  bool drawn() const { return drawn_; }

  // Saves what lies beneath and draws frame, title, close icon, shadow and an empty interior.
  void Draw(crt::Console& console);
  // Puts back what the window covered.
  void Remove(crt::Console& console);

  // Moves a drawn window by columns and rows, as far as its frame stays on the screen: what it
  // covered comes back, and it is drawn, shadow and empty interior, in the new place. False
  // when it did not move.
  bool MoveBy(crt::Console& console, int columns, int rows);

  // A screen cell on the close icon's three characters.
  bool OnCloseIcon(int x, int y) const;
  // A screen cell on the top border (the close icon included), by which the window is dragged.
  bool OnTopBorder(int x, int y) const;
  // Interior position (counted from 1) of a screen cell, false when it lies outside.
  bool ToInterior(int x, int y, int& column, int& row) const;

  // Writing inside the interior, counted from 1; whatever falls outside is clipped.
  void PutInterior(crt::Console& console, int column, int row, crt::Cell cell) const;
  void WriteInterior(crt::Console& console, int column, int row, std::string_view text,
                     std::uint8_t attr) const;
  crt::Cell InteriorCell(const crt::Console& console, int column, int row) const;

 private:
  int left_ = 1, top_ = 1, right_ = crt::kColumns, bottom_ = crt::kRows;
  std::string title_;
  WindowColors colors_;
  bool drawn_ = false;
  std::vector<crt::Cell> beneath_;  // the covered cells, frame and shadow, row by row
};

}  // namespace tot
