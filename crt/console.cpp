#include "crt/console.h"

#include <algorithm>
#include <bitset>
#include <optional>

#include "crt/display.h"

namespace crt {

namespace {

constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kBlinkBit = 0x80;
constexpr std::uint8_t kBackgroundBits = 0x70;
constexpr std::uint8_t kForegroundAndBlink = 0x8F;

int Index(int x, int y) { return (y - 1) * kColumns + (x - 1); }
bool OnScreen(int x, int y) { return x >= 1 && x <= kColumns && y >= 1 && y <= kRows; }

struct Position {
  int x;
  int y;
};

}  // namespace

// The cursor is kept in screen coordinates; WhereX/WhereY and GotoXY translate.
struct Console::State {
  ScreenCells cells;
  std::bitset<kRows> damaged;
  int left = 1, top = 1, right = kColumns, bottom = kRows;
  int x = 1, y = 1;
  std::uint8_t attr;
  std::uint8_t start_attr;
  std::optional<Position> placed_cursor;  // set by PlaceCursor until the text cursor moves

  void Put(int cx, int cy, Cell cell) {
    cells[Index(cx, cy)] = cell;
    damaged[cy - 1] = true;
  }

  void Fill(int from_row, int to_row, Cell cell) {
    // One row filled, the others copied from it: a status line and window cleared for every
    // record must cost next to nothing.
    const int width = right - left + 1;
    const auto first = cells.begin() + Index(left, from_row);
    std::fill_n(first, width, cell);
    damaged[from_row - 1] = true;
    for (int row = from_row + 1; row <= to_row; ++row) {
      std::copy_n(first, width, cells.begin() + Index(left, row));
      damaged[row - 1] = true;
    }
  }

  void ScrollWindowUp() {
    const int width = right - left + 1;
    for (int row = top; row < bottom; ++row) {
      std::copy_n(cells.begin() + Index(left, row + 1), width, cells.begin() + Index(left, row));
      damaged.set(row - 1);
    }
    Fill(bottom, bottom, Cell{' ', attr});
  }

  // A character at the cursor, which moves on and wraps at the window's right edge.
  void PutGlyph(Display& display, std::uint8_t ch) {
    Put(x, y, Cell{ch, attr});
    display.StreamGlyph(ch, attr);
    if (++x > right) [[unlikely]] Wrap(display);
  }

  [[gnu::noinline]] void Wrap(Display& display) {
    x = left;
    LineFeed();
    display.StreamCarriageReturn();
    display.StreamLineFeed(x);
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

Console::Console(Display& display, Clock& clock, std::uint8_t start_attr)
    : display_(display), clock_(clock), state_(std::make_unique<State>()) {
  state_->cells.fill(Cell{' ', start_attr});
  state_->attr = start_attr;
  state_->start_attr = start_attr;
}

Console::~Console() { Flush(); }

void Console::SetWindow(int left, int top, int right, int bottom) {
  // As on the PC, a window that does not fit the screen is ignored.
  if (left < 1 || top < 1 || right > kColumns || bottom > kRows || left > right || top > bottom) {
    return;
  }
  display_.TakeScreen();
  State& s = *state_;
  s.left = left;
  s.top = top;
  s.right = right;
  s.bottom = bottom;
  s.x = left;
  s.y = top;
  s.placed_cursor.reset();
}

void Console::ClearWindow() {
  display_.TakeScreen();
  State& s = *state_;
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
  display_.TakeScreen();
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
  for (const char c : bytes) {
    const auto ch = static_cast<std::uint8_t>(c);
    switch (ch) {
      case kBell:
        display_.Beep();
        break;
      case kBackspace:
        if (s.x > s.left) {
          --s.x;
          display_.StreamBackspace();
        }
        break;
      case kLineFeed:
        s.LineFeed();
        display_.StreamLineFeed(s.x);
        break;
      case kCarriageReturn:
        s.x = s.left;
        display_.StreamCarriageReturn();
        break;
      default:
        s.PutGlyph(display_, ch);
        break;
    }
  }
  if (display_.DrawDue()) Flush();
}

void Console::WriteChar(std::uint8_t ch) {
  if (ch == kBell || ch == kBackspace || ch == kLineFeed || ch == kCarriageReturn) [[unlikely]] {
    const char c = static_cast<char>(ch);
    Write(std::string_view(&c, 1));
    return;
  }
  // Text comes a character at a time from the colour-code writer: the short way.
  State& s = *state_;
  s.placed_cursor.reset();
  s.PutGlyph(display_, ch);
  if (display_.DrawDue()) [[unlikely]] Flush();
}

void Console::WriteLn(std::string_view bytes) {
  Write(bytes);
  Write("\r\n");
}

void Console::Pause(int milliseconds) {
  Flush();
  if (!display_.SkipsPauses()) clock_.Pause(milliseconds);
}

void Console::Flush() {
  display_.Draw(state_->MakeFrame());
  state_->damaged.reset();
}

void Console::BeforeChild() {
  Flush();
  display_.BeforeChild(state_->MakeFrame());
}

void Console::AfterChild() {
  display_.AfterChild();
  state_->damaged.set();
  Flush();
}

Cell Console::CellAt(int x, int y) const {
  if (!OnScreen(x, y)) return Cell{};
  return state_->cells[Index(x, y)];
}

void Console::PutCell(int x, int y, Cell cell) {
  if (!OnScreen(x, y)) return;
  display_.TakeScreen();
  state_->Put(x, y, cell);
  if (display_.DrawDue()) Flush();
}

const ScreenCells& Console::cells() const { return state_->cells; }

void Console::SetCursorShape(CursorShape shape) { display_.SetCursorShape(shape); }

void Console::PlaceCursor(int x, int y) {
  if (!OnScreen(x, y)) return;
  state_->placed_cursor = Position{x, y};
}

void Console::Beep() { display_.Beep(); }

}  // namespace crt
