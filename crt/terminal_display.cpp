/*
 * Turns console output into terminal escape sequences, gathered in out_ and passed to the sink by
 * Send. Until TakeScreen is called, the Stream methods append text as it comes; from then on they
 * add nothing, and Draw paints the cells that differ from drawn_, the copy of what the terminal
 * shows. sgr_attr_, term_x_ and term_y_ mirror the terminal's colours and cursor so that repeated
 * sequences can be left out; -1 and 0 there mean that the next use must send its sequence. After
 * Restore, Draw sends nothing more.
 */
#include "crt/terminal_display.h"

#include <algorithm>
#include <utility>

#include "crt/cp437.h"

namespace crt {

namespace {

// The PC numbers its colours blue = 1, green = 2, red = 4; ANSI has red = 1, green = 2, blue = 4.
int AnsiColour(int pc_colour) {
  // Swaps bits 0 and 2 and keeps bit 1: PC blue 1 becomes 4, and 6 (red and green) becomes 3.
  return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
}

void AppendNumber(std::string& out, int value) { out += std::to_string(value); }

constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kResetAttr = "\x1b[0m";
constexpr std::string_view kClearScreen = "\x1b[H\x1b[2J";
// The restore: SGR reset, default cursor shape (DECSCUSR 0), cursor shown.
constexpr std::string_view kRestore = "\x1b[0m\x1b[0 q\x1b[?25h";
// xterm mouse: button-event tracking (1002) in the SGR form (1006); off in the reverse order.
constexpr std::string_view kMouseOn = "\x1b[?1002h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1002l";
// xterm's title stack (XTWINOPS 22 and 23, the window title): the shell's title is kept while
// ours shows.
constexpr std::string_view kTitlePush = "\x1b[22;2t";
constexpr std::string_view kTitlePop = "\x1b[23;2t";
// The attribute of a cell nobody wrote: the terminal's own colours stand for it.
constexpr Cell kBlank{' ', 0x07};

// Appends to a fixed buffer without allocating; what does not fit is left out.
class FixedText {
 public:
  FixedText(char* data, std::size_t capacity) : data_(data), capacity_(capacity) {}
  void Add(std::string_view text) {
    for (char c : text)
      if (length_ < capacity_) data_[length_++] = c;
  }
  void AddNumber(int value) {
    char digits[12];
    int n = 0;
    // The digits come lowest first and are added in reverse: 25 is stored as 5, 2. The body runs
    // once even for 0, which gives one digit.
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value > 0 && n < 11);
    while (n > 0) Add(std::string_view(&digits[--n], 1));
  }
  std::string_view view() const { return {data_, length_}; }

 private:
  char* data_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

}  // namespace

// last_draw_ starts one interval in the past, so DrawDue does not hold back the first draw.
TerminalDisplay::TerminalDisplay(ByteSink sink, const host::Clock& clock, std::chrono::milliseconds draw_interval)
    : sink_(std::move(sink)),
      clock_(clock),
      draw_interval_(draw_interval),
      last_draw_(clock.Steady() - draw_interval) {}

void TerminalDisplay::SetAttr(std::uint8_t attr) {
  if (sgr_attr_ == attr) return;
  const int fg = attr & 0x0F;
  // The leading 0 clears a blink left by the previous attribute. Attribute 0x1F gives 97 (90 + 7)
  // on 44 (40 + 4); bit 7 adds the blink.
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
  // Real columns and rows count from 1, so a stored 0 matches no target and forces the sequence.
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
  // Many terminals erase in the current background colour, so the reset has to come before the
  // clear.
  ResetAttr();
  out_ += "\x1b[H\x1b[2J";
  term_x_ = 1;
  term_y_ = 1;
  drawn_valid_ = false;
  on_screen_ = 1;
}

bool TerminalDisplay::DrawDue() {
  return clock_.Steady() - last_draw_ >= draw_interval_;
}

// Skips undamaged rows, then cells equal to drawn_, unless drawn_valid_ is false, when it paints
// all that fits. A smaller terminal cuts off the right and bottom, but the index still steps by
// kColumns because the frame keeps its full width.
void TerminalDisplay::DrawCells(const Frame& frame) {
  bool drew = false;
  const int rows = std::min(kRows, size_.rows);
  const int columns = std::min(kColumns, size_.columns);
  for (int row = 0; row < rows; ++row) {
    if (drawn_valid_ && !frame.damaged[row]) continue;
    for (int col = 0; col < columns; ++col) {
      const int i = row * kColumns + col;
      const Cell cell = frame.cells[i];
      if (drawn_valid_ && cell == drawn_[i]) continue;
      if (!drew && cursor_visible_) out_ += kHideCursor;
      drew = true;
      // Sends nothing when the cell directly follows the last one drawn, so a run of changed cells
      // costs one cursor move.
      MoveTo(col + 1, row + 1);
      SetAttr(cell.attr);
      AppendCp437AsUtf8(out_, cell.ch);
      drawn_[i] = cell;
      // After the last column the terminal waits to wrap; its position is then not trusted.
      term_x_ = col + 2 > columns ? 0 : col + 2;
    }
  }
  drawn_valid_ = true;
  MoveTo(std::min(frame.cursor_x, columns), std::min(frame.cursor_y, rows));
  if (drew && cursor_visible_) out_ += kShowCursor;
}

void TerminalDisplay::Draw(const Frame& frame) {
  if (restored_) return;  // the terminal is the shell's again
  // This comes before the title and the cells: Redraw may make the title due again and mark drawn_
  // invalid, and both are then made good in this same call.
  if (redraw_check_) {
    if (const std::optional<TerminalChange> change = redraw_check_()) Redraw(*change);
  }
  if (title_due_) {
    // The old title is pushed once, before our first one replaces it; a second push would leave an
    // extra entry after the single pop in Restore. Control characters are left out below, since a
    // BEL or ESC would end the title sequence early.
    if (!title_pushed_) out_ += kTitlePush;
    title_pushed_ = 1;
    out_ += "\x1b]2;";
    for (const char c : title_)
      if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) AppendCp437AsUtf8(out_, static_cast<std::uint8_t>(c));
    out_ += '\a';
    title_due_ = false;
  }
  if (on_screen_) DrawCells(frame);
  Send();
  last_draw_ = clock_.Steady();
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

// The sequence is kept as well as sent, so that AfterChild and AppendModes can set the shape
// again. The visible shapes also show the cursor, which may have been hidden before.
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
  // The child gets a visible cursor even when ours is hidden; AfterChild puts our shape back.
  out_ += kShowCursor;
  Send();
}

void TerminalDisplay::AfterChild() {
  // The child may have left any colour and cursor position, so the mirrored state is forgotten.
  // The bytes added here wait in out_ for the next Send.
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

void TerminalDisplay::SetTitle(std::string_view title) {
  if (title == title_) return;
  title_.assign(title);
  title_due_ = true;
}

void TerminalDisplay::EnableMouse() {
  // Set before the bytes go out, so an InterruptSequence built in between already turns the mouse
  // off.
  mouse_ = 1;
  out_ += kMouseOn;
  Send();
}

void TerminalDisplay::AppendModes() {
  out_ += shape_sequence_;
  if (mouse_) out_ += kMouseOn;
  if (title_pushed_) {
    // Marking the title as not pushed makes Draw push the title the terminal has now before it
    // sets ours again.
    title_pushed_ = 0;
    title_due_ = true;
  }
}

void TerminalDisplay::Redraw(TerminalChange change) {
  // DrawCells clips to this size, so it must be taken before the repaint. A change that is only a
  // resize leaves cursor shape, mouse and title alone.
  size_ = change.size;
  sgr_attr_ = -1;
  term_x_ = 0;
  term_y_ = 0;
  if (on_screen_) {
    out_ += kResetAttr;
    out_ += kClearScreen;
    term_x_ = 1;
    term_y_ = 1;
    drawn_valid_ = false;
  }
  if (change.resumed) AppendModes();
}

std::string_view TerminalDisplay::InterruptSequence() {
  // Builds the bytes in a member buffer without allocating and changes none of the flags, unlike
  // Restore. The view points into that buffer, so the next call overwrites it.
  FixedText text(interrupt_bytes_.data(), interrupt_bytes_.size());
  text.Add(kRestore);
  if (on_screen_) {
    text.Add("\x1b[");
    // Puts the cursor on the last row in use; the line feed then moves below the picture, or
    // scrolls when that is the terminal's bottom row.
    text.AddNumber(std::min(kRows, size_.rows));
    text.Add(";1H\n");
  }
  if (mouse_) text.Add(kMouseOff);
  if (title_pushed_) text.Add(kTitlePop);
  return text.view();
}

bool TerminalDisplay::BlankScreenDrawn() const {
  return drawn_valid_ && std::all_of(drawn_.begin(), drawn_.end(), [](const Cell& cell) { return cell == kBlank; });
}

void TerminalDisplay::Restore() {
  if (restored_) return;
  out_ += kRestore;
  // A blank picture is cleared away and leaves the cursor at the top; any other stays readable.
  // The colours were reset just above, so the clear uses the terminal's own background.
  if (on_screen_ && BlankScreenDrawn()) out_ += kClearScreen;
  if (mouse_) out_ += kMouseOff;
  if (title_pushed_) out_ += kTitlePop;
  Send();
  // Makes a second call return at once and stops later draws.
  restored_ = 1;
  sgr_attr_ = -1;
  term_x_ = 0;
  term_y_ = 0;
}

}  // namespace crt
