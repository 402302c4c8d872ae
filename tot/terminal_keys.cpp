/*
 * Turns terminal bytes into key events through one buffer: ReadMore appends to pending_, the
 * decoder judges its front, and ReadKey removes the bytes used and keeps the rest for the next
 * call.
 */
#include "tot/terminal_keys.h"

#include <algorithm>

#include "tot/terminfo_keys.h"

namespace tot {

TerminalKeys::TerminalKeys(crt::TerminalSession& session, crt::Console& console, const std::string& term)
    : session_(session), console_(console) {
  if (!term.empty())
    for (const KeySequence& sequence : TerminfoSequences(term)) table_.Add(sequence.bytes, sequence.code);
}

bool TerminalKeys::ReadMore(int timeout_ms) {
  while (true) {
    switch (session_.Read(pending_, timeout_ms)) {
      case crt::TerminalSession::Input::kBytes: return true;
      case crt::TerminalSession::Input::kWoken: console_.Flush(); break;
      case crt::TerminalSession::Input::kTimeout:
      case crt::TerminalSession::Input::kGone: return false;
    }
  }
}

KeyEvent TerminalKeys::ReadKey() {
  while (true) {
    if (pending_.empty() && !ReadMore(-1)) return Key(key::kEsc);
    Decoded decoded = DecodeKey(pending_, table_, false);
    while (decoded.status == DecodeStatus::kNeedMore) {
      // Silence makes the next decoding final, so a lone ESC settles as Esc instead of waiting for
      // a sequence.
      const bool more = ReadMore(kEscapeWaitMs);
      decoded = DecodeKey(pending_, table_, !more);
    }
    // Ignored sequences are dropped here too, and removing at least one byte guarantees that the
    // loop advances.
    pending_.erase(0, std::max<std::size_t>(decoded.length, 1));
    if (decoded.status == DecodeStatus::kKey) return decoded.event;
  }
}

}  // namespace tot
