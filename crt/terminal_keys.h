#pragma once
// Keys and mouse buttons from the terminal: the bytes the terminal session reads, decoded with
// the terminal database's sequences for the terminal's type and the forms every terminal
// family sends. The one reader of keys, for the toolkit's forms and for the console's pauses.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "crt/key_decoder.h"
#include "crt/terminal_session.h"
#include "host/clock.h"

namespace crt {

class TerminalKeys {
 public:
  // How long an ESC may stand alone before it counts as the Esc key.
  static constexpr std::chrono::milliseconds kEscapeWait{30};

  // redraw is called whenever the session says the terminal changed while waiting. The
  // session and the clock must outlive the reader.
  TerminalKeys(TerminalSession& session, const host::Clock& clock, SequenceTable table, std::function<void()> redraw);

  // The next key or click, waiting at most within (nothing: as long as it takes). Nothing when
  // the time ran out, or when the terminal is gone (end of input, a read error): gone() says which.
  std::optional<KeyEvent> ReadKey(std::optional<std::chrono::milliseconds> within = std::nullopt);
  bool gone() const { return gone_; }

 private:
  // Appends what the terminal sends by the deadline on the clock's steady time (nothing: no
  // limit); false when nothing came.
  bool ReadMore(std::optional<std::chrono::nanoseconds> deadline);

  TerminalSession& session_;
  const host::Clock& clock_;
  SequenceTable table_;
  std::function<void()> redraw_;
  std::string pending_;
  bool gone_ = false;
};

}  // namespace crt
