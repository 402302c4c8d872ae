#include "crt/plain_display.h"

#include <utility>

#include "crt/cp437.h"

namespace crt {

namespace {
// Lines are gathered and written in blocks of about this size, or when the console draws.
constexpr std::size_t kBlockSize = 4096;
}  // namespace

PlainDisplay::PlainDisplay(ByteSink sink) : sink_(std::move(sink)) {}

void PlainDisplay::StreamGlyph(std::uint8_t ch, std::uint8_t) {
  if (ch >= ' ' && ch < 0x7f) {
    pending_ += static_cast<char>(ch);
  } else {
    AppendCp437AsUtf8(pending_, ch);
  }
  line_has_text_ = true;
}

void PlainDisplay::StreamGlyphs(std::string_view glyphs, std::uint8_t) {
  // Plain ASCII goes over a run at a time; the other characters one by one as UTF-8.
  std::size_t start = 0;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const auto ch = static_cast<std::uint8_t>(glyphs[i]);
    if (ch < ' ' || ch >= 0x7f) {
      pending_.append(glyphs.substr(start, i - start));
      AppendCp437AsUtf8(pending_, ch);
      start = i + 1;
    }
  }
  pending_.append(glyphs.substr(start));
  line_has_text_ = line_has_text_ || !glyphs.empty();
}

void PlainDisplay::StreamLineFeed(int) { EndLine(); }

void PlainDisplay::TakeScreen() {
  if (line_has_text_) EndLine();
}

void PlainDisplay::EndLine() {
  pending_ += '\n';
  line_has_text_ = false;
  if (pending_.size() >= kBlockSize) {
    sink_(pending_);
    pending_.clear();
  }
}

void PlainDisplay::Draw(const Frame&) {
  if (pending_.empty()) return;
  sink_(pending_);
  pending_.clear();
}

}  // namespace crt
