#pragma once
// Keys and left clicks from the terminal on standard input: raw mode through termios, xterm
// mouse reporting (modes 1000 and 1006), and the key decoder over what arrives.

#include <memory>
#include <optional>
#include <string>

#include "tot/key_decoder.h"
#include "tot/key_source.h"

namespace tot {

// Why the full screen cannot be used here, or nothing when it can: standard input and output
// must be a terminal of at least 80x25 cells.
std::optional<std::string> TerminalProblem();

class TerminalKeys : public KeySource {
 public:
  // How long an ESC may stand alone before it counts as the Esc key.
  static constexpr int kEscapeWaitMs = 30;

  // Switches standard input to raw mode and turns mouse reporting on. Until Restore, SIGINT,
  // SIGTERM and SIGHUP put both back before the signal takes its course. Keys are decoded with
  // the terminal database's sequences for $TERM and the common xterm, tmux and console forms.
  static std::unique_ptr<TerminalKeys> Open();
  ~TerminalKeys() override;

  // A terminal that is gone (end of input, read error) reads as Esc from then on.
  KeyEvent ReadKey() override;
  // Leaves raw mode and turns mouse reporting off; safe to call more than once.
  void Restore();

 private:
  explicit TerminalKeys(SequenceTable table) : table_(std::move(table)) {}
  // Appends what the terminal sends within timeout_ms (-1: wait); false when nothing came.
  bool ReadMore(int timeout_ms);

  SequenceTable table_;
  std::string pending_;
  bool gone_ = false;
};

}  // namespace tot
