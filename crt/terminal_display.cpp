#include "crt/terminal_display.h"

#include <time.h>

#include <utility>

#include "crt/cp437.h"

namespace crt {

namespace {

// The PC numbers its colours blue = 1, green = 2, red = 4; ANSI has red = 1, green = 2, blue = 4.
int AnsiColour(int pc_colour) {
  return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
}

void AppendNumber(std::string& out, int value) { out += std::to_string(value); }

// Asked after every character written: the coarse clock costs a few nanoseconds, and its
// resolution (the kernel's tick) is far below the draw interval.
std::chrono::nanoseconds CoarseNow() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kResetAttr = "\x1b[0m";
// The restore sequences: SGR reset, default cursor shape (DECSCUSR 0), cursor shown; on a drawn
// screen also row 25 and a new line.
constexpr std::string_view kRestoreStream = "\x1b[0m\x1b[0 q\x1b[?25h";
constexpr std::string_view kRestoreScreen = "\x1b[0m\x1b[0 q\x1b[?25h\x1b[25;1H\n";

}  // namespace

TerminalDisplay::TerminalDisplay(ByteSink sink, std::chrono::milliseconds draw_interval)
    : sink_(std::move(sink)),
      draw_interval_(draw_interval),
      last_draw_(CoarseNow() - draw_interval) {}

void TerminalDisplay::SetAttr(std::uint8_t attr) {
  if (sgr_attr_ == attr) return;
  const int fg = attr & 0x0F;
  out_ += "\x1b[0;";
  AppendNumber(out_, (fg >= 8 ? 90 : 30) + AnsiColour(fg & 7));
  out_ += ';';
  AppendNumber(out_, 40 + AnsiColour((attr >> 4) & 7));
  if (attr & 0x80) out_ += ";5";
  out_ += 'm';
  sgr_attr_ = attr;
}

void TerminalDisplay::ResetAttr() {
  if (sgr_attr_ == -1) return;
  out_ += kResetAttr;
  sgr_attr_ = -1;
}

void TerminalDisplay::MoveTo(int x, int y) {
  if (x == term_x_ && y == term_y_) return;
  out_ += "\x1b[";
  AppendNumber(out_, y);
  out_ += ';';
  AppendNumber(out_, x);
  out_ += 'H';
  term_x_ = x;
  term_y_ = y;
}

void TerminalDisplay::StreamGlyph(std::uint8_t ch, std::uint8_t attr) {
  if (on_screen_) return;
  SetAttr(attr);
  AppendCp437AsUtf8(out_, ch);
}

void TerminalDisplay::StreamGlyphs(std::string_view glyphs, std::uint8_t attr) {
  if (on_screen_ || glyphs.empty()) return;
  SetAttr(attr);
  for (const char ch : glyphs) AppendCp437AsUtf8(out_, static_cast<std::uint8_t>(ch));
}

void TerminalDisplay::StreamCarriageReturn() {
  if (!on_screen_) out_ += '\r';
}

void TerminalDisplay::StreamLineFeed(int column) {
  if (on_screen_) return;
  // Reset first, so a terminal that scrolls does not paint the new row in our background.
  // The tty may turn "\n" into "\r\n"; a line feed keeps the column, so it is set again.
  ResetAttr();
  out_ += '\n';
  if (column > 1) {
    out_ += "\x1b[";
    AppendNumber(out_, column);
    out_ += 'G';
  }
}

void TerminalDisplay::StreamBackspace() {
  if (!on_screen_) out_ += '\b';
}

void TerminalDisplay::TakeScreen() {
  if (on_screen_) return;
  ResetAttr();
  out_ += "\x1b[H\x1b[2J";
  term_x_ = 1;
  term_y_ = 1;
  drawn_valid_ = false;
  on_screen_ = 1;
}

bool TerminalDisplay::DrawDue() {
  return CoarseNow() - last_draw_ >= draw_interval_;
}

void TerminalDisplay::DrawCells(const Frame& frame) {
  bool drew = false;
  for (int row = 0; row < kRows; ++row) {
    if (drawn_valid_ && !frame.damaged[row]) continue;
    for (int col = 0; col < kColumns; ++col) {
      const int i = row * kColumns + col;
      const Cell cell = frame.cells[i];
      if (drawn_valid_ && cell == drawn_[i]) continue;
      if (!drew && cursor_visible_) out_ += kHideCursor;
      drew = true;
      MoveTo(col + 1, row + 1);
      SetAttr(cell.attr);
      AppendCp437AsUtf8(out_, cell.ch);
      drawn_[i] = cell;
      // After the last column the terminal waits to wrap; its position is then not trusted.
      term_x_ = col + 2 > kColumns ? 0 : col + 2;
    }
  }
  drawn_valid_ = true;
  MoveTo(frame.cursor_x, frame.cursor_y);
  if (drew && cursor_visible_) out_ += kShowCursor;
}

void TerminalDisplay::Draw(const Frame& frame) {
  if (restored_) return;  // the terminal is the shell's again
  if (on_screen_) DrawCells(frame);
  Send();
  last_draw_ = CoarseNow();
}

void TerminalDisplay::Send() {
  if (out_.empty()) return;
  sink_(out_);
  out_.clear();
}

void TerminalDisplay::Beep() {
  out_ += '\a';
  Send();
}

void TerminalDisplay::SetCursorShape(CursorShape shape) {
  switch (shape) {
    case CursorShape::kHidden:
      shape_sequence_ = kHideCursor;
      break;
    case CursorShape::kUnderline:
      shape_sequence_ = "\x1b[4 q\x1b[?25h";  // DECSCUSR 4: steady underline
      break;
    case CursorShape::kHalfBlock:
      shape_sequence_ = "\x1b[2 q\x1b[?25h";  // DECSCUSR 2: steady block
      break;
  }
  cursor_visible_ = shape != CursorShape::kHidden;
  out_ += shape_sequence_;
}

void TerminalDisplay::BeforeChild(const Frame& frame) {
  ResetAttr();
  if (on_screen_) MoveTo(frame.cursor_x, frame.cursor_y);
  out_ += kShowCursor;
  Send();
}

void TerminalDisplay::AfterChild() {
  sgr_attr_ = -1;
  term_x_ = 0;
  term_y_ = 0;
  if (on_screen_) {
    out_ += "\x1b[H\x1b[2J";
    term_x_ = 1;
    term_y_ = 1;
    drawn_valid_ = false;
  }
  out_ += shape_sequence_;
}

std::string_view TerminalDisplay::RestoreSequence() const {
  return on_screen_ ? kRestoreScreen : kRestoreStream;
}

void TerminalDisplay::Restore() {
  if (restored_) return;
  Send();
  sink_(RestoreSequence());
  restored_ = 1;
  sgr_attr_ = -1;
  term_x_ = 0;
  term_y_ = 0;
}

}  // namespace crt
