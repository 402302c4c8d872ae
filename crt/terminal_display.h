#pragma once
// The console drawn on an ANSI terminal with sequences written directly (no alternate screen,
// so the last screen stays after the program ends). Until the program first takes the whole
// screen, its text goes out as a coloured stream at the terminal's own cursor, below what the
// shell shows; from then on the 80x25 cells are drawn at the terminal's top left, only the
// cells that differ from what was drawn last, and at most once an interval while text is written.
// Cells beyond a terminal made smaller than 80x25 are left out; they come back when it grows.

#include <array>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "crt/byte_sink.h"
#include "crt/display.h"
#include "host/clock.h"

namespace crt {

struct TerminalSize {
  int columns = kColumns;
  int rows = kRows;
};

// Why the terminal must be drawn again from scratch: it was resized, or the program was
// suspended (the terminal handed back) and has resumed.
struct TerminalChange {
  TerminalSize size;
  bool resumed = false;
};

class TerminalDisplay : public Display {
 public:
  static constexpr std::chrono::milliseconds kDrawInterval{40};
  // Asked before every draw: a change when the terminal must be drawn again, nothing otherwise.
  using RedrawCheck = std::function<std::optional<TerminalChange>()>;

  // The clock tells when a draw is due; it must outlive the display.
  TerminalDisplay(ByteSink sink, const host::Clock& clock, std::chrono::milliseconds draw_interval = kDrawInterval);
  void SetRedrawCheck(RedrawCheck check) { redraw_check_ = std::move(check); }

  void StreamGlyph(std::uint8_t ch, std::uint8_t attr) override;
  void StreamGlyphs(std::string_view glyphs, std::uint8_t attr) override;
  void StreamCarriageReturn() override;
  void StreamLineFeed(int column) override;
  void StreamBackspace() override;
  void TakeScreen() override;

  bool DrawDue() override;
  void Draw(const Frame& frame) override;

  void Beep() override;
  void SetCursorShape(CursorShape shape) override;
  void BeforeChild(const Frame& frame) override;
  void AfterChild() override;
  void SetTitle(std::string_view title) override;
  bool ShowsTitle() const override { return true; }

  // Reports of button presses, motions while a button is held and releases (xterm's
  // button-event tracking in the SGR form), until the restore.
  void EnableMouse();
  // Everything drawn again from a cleared terminal of the new size; after a resume the modes
  // and the title are set again.
  void Redraw(TerminalChange change);

  // The bytes that leave the terminal sane when the program is stopped from outside (a signal,
  // a suspend): colours reset, default cursor shown, mouse reports off, the title put back,
  // and, once the screen is drawn, the cursor below it, so that the shell's lines come under
  // the last screen. Allocates nothing, so a signal handler may write it.
  std::string_view InterruptSequence();
  // The end of the program: writes what is pending and the restore, once; nothing is drawn
  // after it. The shell prompt comes where the console's cursor is, as on DOS; a screen the
  // program left blank is cleared in the terminal's own colours.
  void Restore();
  bool restored() const { return restored_ != 0; }

 private:
  void SetAttr(std::uint8_t attr);
  void ResetAttr();
  void MoveTo(int x, int y);
  void DrawCells(const Frame& frame);
  void Send();
  void AppendModes();
  bool BlankScreenDrawn() const;

  ByteSink sink_;
  const host::Clock& clock_;
  std::chrono::milliseconds draw_interval_;
  std::chrono::nanoseconds last_draw_;  // on the clock's steady time; the first is due at once
  std::string out_;

  volatile std::sig_atomic_t on_screen_ = 0;
  volatile std::sig_atomic_t restored_ = 0;
  ScreenCells drawn_{};
  bool drawn_valid_ = false;
  int sgr_attr_ = -1;  // the attribute the terminal is set to; -1 when not known
  int term_x_ = 0;     // where the terminal's cursor stands; 0 when not known
  int term_y_ = 0;
  bool cursor_visible_ = true;
  std::string_view shape_sequence_;  // the last shape set, sent again after a child
  TerminalSize size_;
  RedrawCheck redraw_check_;
  volatile std::sig_atomic_t mouse_ = 0;
  volatile std::sig_atomic_t title_pushed_ = 0;
  std::string title_;
  bool title_due_ = false;
  std::array<char, 96> interrupt_bytes_{};  // filled by InterruptSequence, in a handler too
};

}  // namespace crt
