#pragma once
// The one owner of the terminal while a program runs on it: standard input in raw mode (keys
// as typed, not echoed; Ctrl+C, Ctrl+\ and Ctrl+Z still signal), and the signals that touch the
// terminal. INT, TERM, HUP and QUIT put the terminal back before they take their course;
// Ctrl+Z (TSTP) hands it back, stops, and on resume takes it again and has the screen drawn
// anew; a resize (WINCH) has it drawn anew in the new size. Either wakes a reader that waits.

#include <memory>
#include <optional>
#include <string>

#include "crt/terminal_display.h"

namespace crt {

class TerminalSession {
 public:
  // One session at a time; the display is the one drawn on standard output.
  explicit TerminalSession(TerminalDisplay& display);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  enum class Input {
    kBytes,    // bytes were appended
    kTimeout,  // nothing came in time
    kWoken,    // the terminal was resized or the program resumed: draw before waiting on
    kGone,     // standard input ended or failed, or is no terminal: no key will come
  };
  // Waits up to timeout_ms (-1: no limit) for what the keyboard sends and appends it.
  Input Read(std::string& bytes, int timeout_ms);
  // Whether keys can be read: standard input is a terminal of which this is the foreground.
  bool reads_keys() const;

  // What changed since the last ask; after a resume raw mode is set again first.
  std::optional<TerminalChange> TakeChange();
  // Leaves the terminal as it was found and lets the signals act as before; once.
  void Restore();

 private:
  TerminalDisplay& display_;
  bool restored_ = false;
};

// Called in the handler of an end signal (INT, TERM, HUP, QUIT) before the signal takes its
// course, with the terminal already put back; it must be async-signal-safe. Null: none.
void SetEndSignalHook(void (*hook)(int signal_number));

// The end signals' handler where no session is (plain output): it calls the hook, then lets
// the signal act as before. Undone by ReleaseEndSignals; a session does both itself.
void CatchEndSignals();
void ReleaseEndSignals();

// Standard output's size in cells, when it is a terminal.
std::optional<TerminalSize> OutputTerminalSize();

}  // namespace crt
