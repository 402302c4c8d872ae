#pragma once
// A program on a real terminal: a private tmux server that the session kills at its end, keys
// sent with send-keys, and the pane read back cell by cell with its colours.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace support {

// A cell as the pane shows it; colours as ANSI numbers 0 to 15 (-1: the terminal's default).
struct PaneCell {
  std::string ch;  // UTF-8 of one character
  int fg = -1;
  int bg = -1;
  bool blink = false;
};
using PaneRow = std::vector<PaneCell>;
using Pane = std::vector<PaneRow>;  // rows from 0

// Reads `capture-pane -p -e` output. tmux sends only changes, so the pen carries over from
// one row to the next.
Pane ParsePane(std::string_view capture);
std::string TextOf(const PaneRow& row);
// The cell at screen column x, row y (both from 1) of a pane without history; a blank default
// cell where the row is shorter.
PaneCell CellAt(const Pane& pane, int x, int y);
// The row as text, from screen row y (from 1).
std::string RowText(const Pane& pane, int y);

// text as one word of the shell command that Start runs, whatever it holds.
std::string ShellWord(std::string_view text);

class TmuxSession {
 public:
  static bool Available();

  // The server's name is made unique from name, the process and a count.
  explicit TmuxSession(std::string_view name);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Runs command through the shell in a new window of columns x rows, in cwd (empty: ours).
  void Start(const std::string& command, int columns = 80, int rows = 25, const std::filesystem::path& cwd = {});
  // Ends the window, so that Start can run another program on the same server.
  void KillSession();

  // tmux's output for a command on this server.
  std::string Tmux(const std::vector<std::string>& args);
  void SendKeys(const std::vector<std::string>& keys);
  // Bytes sent to the program as they are, for reports that tmux would not make itself.
  void SendBytes(std::string_view bytes);

  // The visible pane, with history rows of the terminal's history above it.
  Pane Capture(int history = 0);
  // Captures until shown holds or the time is up (a loaded machine is slow); the last capture.
  Pane WaitFor(const std::function<bool(const Pane&)>& shown, int history = 0,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));
  bool Shows(const std::function<bool(const Pane&)>& shown, int history = 0,
             std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // The mouse modes the program asked for: standard (1000), button-event (1002) and SGR (1006)
  // tracking, as "011".
  std::string MouseModes();

  const std::string& server() const { return server_; }

 private:
  std::string server_;
  std::string socket_;
};

}  // namespace support
