/*
 * Paints a framed window with a shadow straight onto the console and later puts back what it
 * covered. Draw saves the cells beneath before painting, and Remove replays them in the same
 * order, so the position must stay the same between the two. MoveBy therefore removes, places and
 * draws in that sequence, and leaves the contents to its caller. Interior positions count from 1
 * just inside the frame.
 */
#include "tot/window.h"

#include <algorithm>
#include <utility>

namespace tot {

namespace {

// Code page 437 single-line box characters.
constexpr std::uint8_t kTopLeft = 0xDA, kHorizontal = 0xC4, kTopRight = 0xBF, kVertical = 0xB3,
                       kBottomRight = 0xD9, kBottomLeft = 0xC0;
constexpr std::uint8_t kCloseMark = 0xFE;
constexpr std::uint8_t kShadowAttr = 0x07;

// A window may hang over an edge: cells outside the screen are skipped alike in saving, painting
// and restoring.
bool OnScreen(int x, int y) { return x >= 1 && x <= crt::kColumns && y >= 1 && y <= crt::kRows; }

void Put(crt::Console& console, int x, int y, std::uint8_t ch, std::uint8_t attr) {
  if (OnScreen(x, y)) console.PutCell(x, y, {ch, attr});
}

}  // namespace

Window::Window(int left, int top, int right, int bottom, std::string title) : title_(std::move(title)) {
  Place(left, top, right, bottom);
}

// Changes only the numbers, not the screen. On a drawn window, call Remove first, or the saved
// cells would go back to the wrong place.
void Window::Place(int left, int top, int right, int bottom) {
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
}

// A 0 keeps the present colour, so attribute 0 itself cannot be chosen.
void Window::SetColors(std::uint8_t border, std::uint8_t body, std::uint8_t title, std::uint8_t icons) {
  if (border != 0) colors_.border = border;
  if (body != 0) colors_.body = body;
  if (title != 0) colors_.title = title;
  if (icons != 0) colors_.icons = icons;
}

// A window already on screen must be removed first; otherwise its own image would be saved as the
// background.
void Window::Draw(crt::Console& console) {
  // The covered area: the window plus two shadow columns and one shadow row.
  beneath_.clear();
  for (int y = top_; y <= bottom_ + 1; ++y)
    for (int x = left_; x <= right_ + 2; ++x)
      if (OnScreen(x, y)) beneath_.push_back(console.CellAt(x, y));
  drawn_ = true;

  for (int y = top_ + 1; y < bottom_; ++y)
    for (int x = left_ + 1; x < right_; ++x) Put(console, x, y, ' ', colors_.body);
  for (int x = left_ + 1; x < right_; ++x) {
    Put(console, x, top_, kHorizontal, colors_.border);
    Put(console, x, bottom_, kHorizontal, colors_.border);
  }
  for (int y = top_ + 1; y < bottom_; ++y) {
    Put(console, left_, y, kVertical, colors_.border);
    Put(console, right_, y, kVertical, colors_.border);
  }
  Put(console, left_, top_, kTopLeft, colors_.border);
  Put(console, right_, top_, kTopRight, colors_.border);
  Put(console, left_, bottom_, kBottomLeft, colors_.border);
  Put(console, right_, bottom_, kBottomRight, colors_.border);

  if (!title_.empty()) {
    int width = right_ - left_ + 1;
    // With left 10, right 70 and a title of 9 characters, the width is 61 and the title starts at
    // 10 + 26 = 36.
    int start = left_ + (width - static_cast<int>(title_.size())) / 2;
    // A title too long for the frame loses characters at both ends: 15 characters in a frame 11
    // wide start at left - 2, and the middle 9 are shown.
    for (std::size_t i = 0; i < title_.size(); ++i)
      if (start + static_cast<int>(i) > left_ && start + static_cast<int>(i) < right_)
        Put(console, start + static_cast<int>(i), top_, static_cast<std::uint8_t>(title_[i]), colors_.title);
  }

  // The icon is drawn after the title, so it stays whole even where a long title reaches it.
  Put(console, left_ + 2, top_, '[', colors_.border);
  Put(console, left_ + 3, top_, kCloseMark, colors_.icons);
  Put(console, left_ + 4, top_, ']', colors_.border);

  // The shadow darkens what lies there and keeps its characters.
  auto shade = [&](int x, int y) {
    if (OnScreen(x, y)) console.PutCell(x, y, {console.CellAt(x, y).ch, kShadowAttr});
  };
  for (int y = top_ + 1; y <= bottom_; ++y) {
    shade(right_ + 1, y);
    shade(right_ + 2, y);
  }
  // Running to right_ + 2 fills the corner below the side columns. The shaded cells all lie in the
  // area saved above, so Remove clears the shadow as well.
  for (int x = left_ + 2; x <= right_ + 2; ++x) shade(x, bottom_ + 1);
}

void Window::Remove(crt::Console& console) {
  // Without this test a second Remove would paint old cells over whatever has been drawn since.
  if (!drawn_) return;
  // The walk must match the saving loop in Draw, screen test included, because the iterator
  // advances only for cells that were stored.
  auto saved = beneath_.begin();
  for (int y = top_; y <= bottom_ + 1; ++y)
    for (int x = left_; x <= right_ + 2; ++x)
      if (OnScreen(x, y)) console.PutCell(x, y, *saved++);
  drawn_ = false;
}

bool Window::MoveBy(crt::Console& console, int columns, int rows) {
  const int width = right_ - left_ + 1, height = bottom_ - top_ + 1;
  // Keeps the frame on screen, though its shadow may fall outside. The inner max stops the upper
  // bound from dropping below 1 for a window wider than the screen, as std::clamp needs ordered
  // bounds.
  const int left = std::clamp(left_ + columns, 1, std::max(1, crt::kColumns - width + 1));
  const int top = std::clamp(top_ + rows, 1, std::max(1, crt::kRows - height + 1));
  // False means nothing was redrawn, so the contents still stand; after true the interior is
  // blank.
  if (left == left_ && top == top_) return false;
  Remove(console);
  Place(left, top, left + width - 1, top + height - 1);
  Draw(console);
  return true;
}

bool Window::OnTopBorder(int x, int y) const { return y == top_ && x >= left_ && x <= right_; }

bool Window::OnCloseIcon(int x, int y) const { return y == top_ && x >= left_ + 2 && x <= left_ + 4; }

// The frame itself is not interior, and column and row stay untouched when the result is false.
bool Window::ToInterior(int x, int y, int& column, int& row) const {
  if (x <= left_ || x >= right_ || y <= top_ || y >= bottom_) return false;
  column = x - left_;
  row = y - top_;
  return true;
}

void Window::PutInterior(crt::Console& console, int column, int row, crt::Cell cell) const {
  if (column < 1 || column > interior_width() || row < 1 || row > interior_height()) return;
  Put(console, left_ + column, top_ + row, cell.ch, cell.attr);
}

void Window::WriteInterior(crt::Console& console, int column, int row, std::string_view text,
                           std::uint8_t attr) const {
  // Clipping works per character, so a text starting at column -1 loses its first two characters
  // and shows the rest from column 1.
  for (std::size_t i = 0; i < text.size(); ++i)
    PutInterior(console, column + static_cast<int>(i), row, {static_cast<std::uint8_t>(text[i]), attr});
}

// Reads the console, not a copy kept by the window, so it gives what was drawn there last.
crt::Cell Window::InteriorCell(const crt::Console& console, int column, int row) const {
  return console.CellAt(left_ + column, top_ + row);
}

}  // namespace tot
