#pragma once
// The console drawn on an ANSI terminal with sequences written directly (no alternate screen,
// so the last screen stays after the program ends). Until the program first takes the whole
// screen, its text goes out as a coloured stream at the terminal's own cursor, below what the
// shell shows; from then on the 80x25 cells are drawn at the terminal's top left, only the
// cells that differ from what was drawn last, and at most once an interval while text is written.

#include <chrono>
#include <csignal>
#include <string>
#include <string_view>

#include "crt/byte_sink.h"
#include "crt/display.h"

namespace crt {

class TerminalDisplay : public Display {
 public:
  static constexpr std::chrono::milliseconds kDrawInterval{40};

  explicit TerminalDisplay(ByteSink sink, std::chrono::milliseconds draw_interval = kDrawInterval);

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

  // The bytes that leave the terminal sane: colours reset, default cursor shown, and, once the
  // screen is drawn, the cursor below it so the shell prompt comes under the last screen.
  // Allocates nothing, so a signal handler may write it.
  std::string_view RestoreSequence() const;
  // Writes what is pending and the restore sequence, once; nothing is drawn after it.
  void Restore();
  bool restored() const { return restored_ != 0; }

 private:
  void SetAttr(std::uint8_t attr);
  void ResetAttr();
  void MoveTo(int x, int y);
  void DrawCells(const Frame& frame);
  void Send();

  ByteSink sink_;
  std::chrono::milliseconds draw_interval_;
  std::chrono::nanoseconds last_draw_;  // on the coarse monotonic clock; the first is due at once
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
};

}  // namespace crt
