#pragma once
// The console a program gets on the host: drawn on the terminal when standard output is a
// terminal of at least 80x25 that is not a dumb one (TERM=dumb moves no cursor and shows no
// colour), else written as plain lines (a log, a pipe, cron). On a terminal
// one TerminalSession owns it (raw input, signals, suspend and resize) and one TerminalKeys
// reads its keys; a pause ends early on Enter, Space or Esc.

#include <memory>
#include <optional>
#include <string>

#include "crt/console.h"
#include "crt/terminal_keys.h"
#include "crt/terminal_session.h"

namespace crt {

struct HostConsoleOptions {
  bool mouse = false;  // report mouse buttons (the toolkit's clicks and drags)
  std::string term;    // the terminal's type ($TERM), whose key sequences the terminal database gives
};

class HostConsole {
 public:
  // The clock times the draws and the pauses; it must outlive the console.
  static std::unique_ptr<HostConsole> Open(host::Clock& clock, HostConsoleOptions options = {});
  virtual ~HostConsole() = default;
  virtual Console& console() = 0;
  // The terminal's owner, or nothing when the output is plain.
  virtual TerminalSession* session() = 0;
  // The terminal's keys, which also end the console's pauses; nothing when the output is plain.
  virtual TerminalKeys* keys() = 0;
  // True when the screen is drawn on a terminal (false for the plain backend).
  bool on_terminal() { return session() != nullptr; }
  // Leaves the terminal as it was found; safe to call more than once.
  virtual void Restore() = 0;
};

// Why the full screen cannot be used here, or nothing when it can: standard input and output
// must be a terminal of at least 80x25 cells, and term (its $TERM) not "dumb".
std::optional<std::string> TerminalProblem(const std::string& term);

}  // namespace crt
