/*
 * Paints the whole console, resets its text window and restores its cursor, counting cells from 1
 * through the last column and row.
 */
#include "tot/screen.h"

namespace tot {

void Screen::Fill(std::uint8_t attr, std::uint8_t ch) {
  for (int y = 1; y <= crt::kRows; ++y)
    for (int x = 1; x <= crt::kColumns; ++x) console_.PutCell(x, y, {ch, attr});
}

void Screen::ResetWindow() { console_.SetWindow(1, 1, crt::kColumns, crt::kRows); }

void Screen::Release() {
  console_.SetCursorShape(crt::CursorShape::kUnderline);
  console_.Flush();
}

}  // namespace tot
