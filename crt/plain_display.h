#pragma once
// The console for a log, a pipe or cron: the text as plain lines, one per message and never
// broken at the window's width, without colours or escape sequences. Screen bytes of 128 and
// more, and the glyphs of 1 to 31 and 127, are written as UTF-8 of their code page 437
// characters, so a log reads as the screen did.

#include <string>

#include "crt/byte_sink.h"
#include "crt/display.h"

namespace crt {

class PlainDisplay : public Display {
 public:
  explicit PlainDisplay(ByteSink sink);

  void StreamGlyph(std::uint8_t ch, std::uint8_t attr) override;
  void StreamGlyphs(std::string_view glyphs, std::uint8_t attr) override;
  void StreamLineFeed(int column) override;
  // A message longer than the window stays one line, so a grep finds a path whole.
  void StreamWrap(int) override {}
  // Clearing or moving the window starts a new line.
  void TakeScreen() override;
  void Draw(const Frame& frame) override;
  void Beep() override {}
  void SetCursorShape(CursorShape) override {}
  // Nobody watches a log.
  bool SkipsPauses() const override { return true; }
  bool KeepsCells() const override { return false; }

 private:
  void EndLine();

  ByteSink sink_;
  std::string pending_;
  bool line_has_text_ = false;
};

}  // namespace crt
