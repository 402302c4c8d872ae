#include "crt/console.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <optional>
#include <string_view>

#include "crt/display.h"

namespace crt {

namespace {

constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
// The bytes that act rather than show.
constexpr bool Acts(std::uint8_t ch) {
  // One bit per code, tested for every character written.
  constexpr unsigned kActing = 1U << kBell | 1U << kBackspace | 1U << kLineFeed | 1U << kCarriageReturn;
  return ch <= kCarriageReturn && (kActing >> ch & 1U) != 0;
}
constexpr std::uint8_t kBlinkBit = 0x80;
constexpr std::uint8_t kBackgroundBits = 0x70;
constexpr std::uint8_t kForegroundAndBlink = 0x8F;

int Index(int x, int y) { return (y - 1) * kColumns + (x - 1); }
bool OnScreen(int x, int y) { return x >= 1 && x <= kColumns && y >= 1 && y <= kRows; }

struct Position {
  int x;
  int y;
};

// Columns left to right of a row that all hold the same cell.
struct FilledSpan {
  Cell cell;
  int left = 0;
  int right = -1;
};

}  // namespace

// The cursor is kept in screen coordinates; WhereX/WhereY and GotoXY translate.
struct Console::State {
  ScreenCells cells;
  std::bitset<kRows> damaged;
  // What each row was last filled with, until anything else is put on it: a row cleared again
  // with the same cell over the same columns or fewer is left as it is.
  std::array<FilledSpan, kRows> filled;
  int left = 1, top = 1, right = kColumns, bottom = kRows;
  int x = 1, y = 1;
  std::uint8_t attr;
  std::uint8_t start_attr;
  std::optional<Position> placed_cursor;  // set by PlaceCursor until the text cursor moves
  // Characters stored but not yet streamed to the display, all in run_attr: text comes a
  // character at a time, and the display takes it a run at a time.
  std::array<char, 128> run;
  std::size_t run_length = 0;
  std::uint8_t run_attr = 0;
  bool keep_cells = true;  // false for a display that takes only the stream

  // The display with every character streamed; anything else told to it comes after them.
  Display& Drained(Display& display) {
    if (run_length != 0) {
      display.StreamGlyphs(std::string_view(run.data(), run_length), run_attr);
      run_length = 0;
    }
    return display;
  }

  void Put(int cx, int cy, Cell cell) {
    cells[Index(cx, cy)] = cell;
    damaged[cy - 1] = true;
    filled[cy - 1] = {};
  }

  void Fill(int from_row, int to_row, Cell cell) {
    if (!keep_cells) return;
    // One row of the cell, copied into each row of the window: a status line and window
    // cleared for every record must cost next to nothing.
    std::array<Cell, kColumns> row_cells;
    bool row_made = false;
    const int width = right - left + 1;
    for (int row = from_row; row <= to_row; ++row) {
      FilledSpan& span = filled[row - 1];
      damaged[row - 1] = true;
      if (span.cell == cell && span.left <= left && right <= span.right) continue;
      if (!row_made) {
        row_cells.fill(cell);
        row_made = true;
      }
      std::copy_n(row_cells.begin(), width, cells.begin() + Index(left, row));
      span = {cell, left, right};
    }
  }

  void ScrollWindowUp() {
    if (!keep_cells) return;
    const int width = right - left + 1;
    for (int row = top; row < bottom; ++row) {
      std::copy_n(cells.begin() + Index(left, row + 1), width, cells.begin() + Index(left, row));
      damaged.set(row - 1);
      filled[row - 1] = {};
    }
    Fill(bottom, bottom, Cell{' ', attr});
  }

  // Characters without control codes at the cursor, a row at a time; the cursor moves on and
  // wraps at the window's right edge.
  void PutGlyphs(Display& display, std::string_view glyphs) {
    while (!glyphs.empty()) {
      const std::size_t n = std::min(glyphs.size(), static_cast<std::size_t>(right - x + 1));
      if (run_length != 0 && run_attr != attr) Drained(display);
      if (keep_cells) {
        Cell* at = &cells[Index(x, y)];
        for (std::size_t i = 0; i < n; ++i) at[i] = Cell{static_cast<std::uint8_t>(glyphs[i]), attr};
        damaged[y - 1] = true;
        filled[y - 1] = {};
      }
      for (std::size_t done = 0; done < n;) {
        if (run_length == run.size()) Drained(display);
        const std::size_t taken = std::min(n - done, run.size() - run_length);
        std::copy_n(glyphs.data() + done, taken, run.data() + run_length);
        run_length += taken;
        done += taken;
      }
      run_attr = attr;
      x += static_cast<int>(n);
      glyphs.remove_prefix(n);
      if (x > right) Wrap(display);
    }
  }

  [[gnu::noinline]] void Wrap(Display& display) {
    x = left;
    LineFeed();
    Drained(display).StreamWrap(x);
  }

  void LineFeed() {
    if (y == bottom) {
      ScrollWindowUp();
    } else {
      ++y;
    }
  }

  Frame MakeFrame() const {
    const Position cursor = placed_cursor.value_or(Position{x, y});
    return Frame{cells, damaged, cursor.x, cursor.y};
  }
};

Console::Console(Display& display, host::Clock& clock, std::uint8_t start_attr)
    : display_(display), clock_(clock), state_(std::make_unique<State>()) {
  state_->cells.fill(Cell{' ', start_attr});
  state_->filled.fill(FilledSpan{Cell{' ', start_attr}, 1, kColumns});
  state_->attr = start_attr;
  state_->start_attr = start_attr;
  state_->keep_cells = display.KeepsCells();
}

Console::~Console() { Flush(); }

void Console::SetWindow(int left, int top, int right, int bottom) {
  // As on the PC, a window that does not fit the screen is ignored.
  if (left < 1 || top < 1 || right > kColumns || bottom > kRows || left > right || top > bottom) {
    return;
  }
  State& s = *state_;
  s.Drained(display_).TakeScreen();
  s.left = left;
  s.top = top;
  s.right = right;
  s.bottom = bottom;
  s.x = left;
  s.y = top;
  s.placed_cursor.reset();
}

void Console::ClearWindow() {
  State& s = *state_;
  s.Drained(display_).TakeScreen();
  s.Fill(s.top, s.bottom, Cell{' ', s.attr});
  s.x = s.left;
  s.y = s.top;
  s.placed_cursor.reset();
}

void Console::GotoXY(int x, int y) {
  State& s = *state_;
  const int sx = s.left + x - 1;
  const int sy = s.top + y - 1;
  if (x < 1 || y < 1 || sx > s.right || sy > s.bottom) return;
  s.Drained(display_).TakeScreen();
  s.x = sx;
  s.y = sy;
  s.placed_cursor.reset();
}

int Console::WhereX() const { return state_->x - state_->left + 1; }
int Console::WhereY() const { return state_->y - state_->top + 1; }

void Console::SetTextColor(int value) {
  const auto v = static_cast<std::uint8_t>(value);
  std::uint8_t& attr = state_->attr;
  attr = (attr & kBackgroundBits) | (v & 0x0F) | (v >= 16 ? kBlinkBit : 0);
}

void Console::SetTextBackground(int value) {
  std::uint8_t& attr = state_->attr;
  attr = (attr & kForegroundAndBlink) | ((value & 7) << 4);
}

std::uint8_t Console::text_attr() const { return state_->attr; }
void Console::set_text_attr(std::uint8_t attr) { state_->attr = attr; }
std::uint8_t Console::start_attr() const { return state_->start_attr; }

void Console::Write(std::string_view bytes) {
  State& s = *state_;
  if (!bytes.empty()) s.placed_cursor.reset();
  while (!bytes.empty()) {
    std::size_t glyphs = 0;
    while (glyphs < bytes.size() && !Acts(static_cast<std::uint8_t>(bytes[glyphs]))) ++glyphs;
    s.PutGlyphs(display_, bytes.substr(0, glyphs));
    if (glyphs == bytes.size()) break;
    const auto ch = static_cast<std::uint8_t>(bytes[glyphs]);
    bytes.remove_prefix(glyphs + 1);
    switch (ch) {
      case kBell:
        s.Drained(display_).Beep();
        break;
      case kBackspace:
        if (s.x > s.left) {
          --s.x;
          s.Drained(display_).StreamBackspace();
        }
        break;
      case kLineFeed:
        s.LineFeed();
        s.Drained(display_).StreamLineFeed(s.x);
        break;
      case kCarriageReturn:
        s.x = s.left;
        s.Drained(display_).StreamCarriageReturn();
        break;
    }
  }
  if (display_.DrawDue()) Flush();
}

void Console::WriteLn(std::string_view bytes) {
  Write(bytes);
  Write("\r\n");
}

void Console::Pause(int milliseconds) {
  Flush();
  if (!display_.SkipsPauses()) clock_.Wait(std::chrono::milliseconds(milliseconds));
}

void Console::Flush() {
  state_->Drained(display_).Draw(state_->MakeFrame());
  state_->damaged.reset();
}

void Console::BeforeChild() {
  Flush();
  state_->Drained(display_).BeforeChild(state_->MakeFrame());
}

void Console::AfterChild() {
  state_->Drained(display_).AfterChild();
  state_->damaged.set();
  Flush();
}

void Console::SetTitle(std::string_view title) { display_.SetTitle(title); }
bool Console::ShowsTitle() const { return display_.ShowsTitle(); }

Cell Console::CellAt(int x, int y) const {
  if (!OnScreen(x, y)) return Cell{};
  return state_->cells[Index(x, y)];
}

void Console::PutCell(int x, int y, Cell cell) {
  if (!OnScreen(x, y)) return;
  state_->Drained(display_).TakeScreen();
  state_->Put(x, y, cell);
  if (display_.DrawDue()) Flush();
}

const ScreenCells& Console::cells() const { return state_->cells; }

void Console::SetCursorShape(CursorShape shape) { state_->Drained(display_).SetCursorShape(shape); }

void Console::PlaceCursor(int x, int y) {
  if (!OnScreen(x, y)) return;
  state_->placed_cursor = Position{x, y};
}

void Console::Beep() { state_->Drained(display_).Beep(); }

}  // namespace crt
