/*
 * Turns terminal bytes into key events through one buffer, pending_. ReadKey decodes from its
 * front and calls ReadMore only when bytes are lacking; whatever follows a decoded key stays for
 * the next call.
 */
#include "crt/terminal_keys.h"

#include <algorithm>

namespace crt {

TerminalKeys::TerminalKeys(TerminalSession& session, const host::Clock& clock, SequenceTable table,
                           std::function<void()> redraw)
    : session_(session), clock_(clock), table_(std::move(table)), redraw_(std::move(redraw)) {}

bool TerminalKeys::ReadMore(std::optional<std::chrono::nanoseconds> deadline) {
  while (true) {
    int timeout_ms = -1;
    if (deadline) {
      // Rounded up: 0.4 ms left becomes a 1 ms wait, where truncation would give 0 and report a
      // timeout early.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - clock_.Steady());
      if (left.count() <= 0) return false;
      timeout_ms = static_cast<int>(left.count());
    }
    switch (session_.Read(pending_, timeout_ms)) {
      case TerminalSession::Input::kBytes: return true;
      case TerminalSession::Input::kWoken: redraw_(); break;
      case TerminalSession::Input::kTimeout: return false;
      case TerminalSession::Input::kGone: gone_ = true; return false;
    }
  }
}

std::optional<KeyEvent> TerminalKeys::ReadKey(std::optional<std::chrono::milliseconds> within) {
  std::optional<std::chrono::nanoseconds> deadline;
  if (within) deadline = clock_.Steady() + *within;
  while (true) {
    if (pending_.empty() && !ReadMore(deadline)) return std::nullopt;
    Decoded decoded = DecodeKey(pending_, table_, false);
    while (decoded.status == DecodeStatus::kNeedMore) {
      // Counted afresh for each read, whatever the caller's deadline; when nothing comes, the
      // bytes are decoded as complete.
      const bool more = ReadMore(clock_.Steady() + kEscapeWait);
      decoded = DecodeKey(pending_, table_, !more);
    }
    // At least one byte goes, so a decoded length of 0 cannot repeat forever.
    pending_.erase(0, std::max<std::size_t>(decoded.length, 1));
    if (decoded.status == DecodeStatus::kKey) return decoded.event;
  }
}

}  // namespace crt
