#pragma once
// Keys and mouse buttons from the terminal: the bytes the terminal session reads, decoded with
// the terminal database's sequences for the terminal's type and the forms every terminal family sends.

#include <string>

#include "crt/console.h"
#include "crt/terminal_session.h"
#include "tot/key_decoder.h"
#include "tot/key_source.h"

namespace tot {

class TerminalKeys : public KeySource {
 public:
  // How long an ESC may stand alone before it counts as the Esc key.
  static constexpr int kEscapeWaitMs = 30;

  // The console is drawn again whenever the session says the terminal changed while waiting;
  // term is $TERM (empty: the forms every terminal family sends, and no terminal database).
  TerminalKeys(crt::TerminalSession& session, crt::Console& console, const std::string& term);

  // A terminal that is gone (end of input, read error) reads as Esc from then on.
  KeyEvent ReadKey() override;

 private:
  // Appends what the terminal sends within timeout_ms (-1: wait); false when nothing came.
  bool ReadMore(int timeout_ms);

  crt::TerminalSession& session_;
  crt::Console& console_;
  SequenceTable table_;
  std::string pending_;
};

}  // namespace tot
