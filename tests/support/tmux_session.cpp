/*
 * Drives a program inside a private tmux server and turns what tmux prints into cells that tests
 * can compare. Start must come first, as it creates the session that key sending and captures act
 * on. Most commands go through Tmux, which adds the server's name, and a capture's output then
 * passes through ParsePane, where ApplySgr keeps the current colours in a pen. WaitFor repeats
 * that path until a condition holds or time runs out.
 */
#include "support/tmux_session.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

#include "host/clock.h"
#include "support/program_run.h"

namespace support {
namespace {

// Select Graphic Rendition parameters, as xterm's control sequences document them.
void ApplySgr(std::string_view parameters, PaneCell& pen) {
  std::vector<int> params;
  std::size_t p = 0;
  while (true) {
    const std::size_t stop = parameters.find(';', p);
    // Without a further semicolon, stop is npos, which as a count takes the rest of the string.
    const std::string_view piece = parameters.substr(p, stop == std::string_view::npos ? stop : stop - p);
    // An empty parameter counts as 0, so ESC[m resets the pen just as ESC[0m does.
    params.push_back(piece.empty() ? 0 : std::stoi(std::string(piece)));
    if (stop == std::string_view::npos) break;
    p = stop + 1;
  }
  for (std::size_t k = 0; k < params.size(); ++k) {
    const int v = params[k];
    if (v == 0) pen = PaneCell{};
    else if (v == 5) pen.blink = true;
    else if (v == 25) pen.blink = false;
    else if (v >= 30 && v <= 37) pen.fg = v - 30;
    else if (v == 39) pen.fg = -1;
    else if (v >= 40 && v <= 47) pen.bg = v - 40;
    else if (v == 49) pen.bg = -1;
    else if (v >= 90 && v <= 97) pen.fg = v - 90 + 8;
    else if (v >= 100 && v <= 107) pen.bg = v - 100 + 8;
    else if ((v == 38 || v == 48) && k + 2 < params.size() && params[k + 1] == 5) {
      (v == 38 ? pen.fg : pen.bg) = params[k + 2];
      // Steps over the 5 and the colour number, which would otherwise be read as codes themselves:
      // in 38;5;9 the 5 would turn blinking on.
      k += 2;
    }
  }
}

std::atomic<int> sessions{0};

}  // namespace

Pane ParsePane(std::string_view text) {
  // There is always a row to append to, so empty text gives one empty row.
  Pane pane(1);
  PaneCell pen;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\n') {
      pane.emplace_back();
      ++i;
    } else if (text.substr(i, 2) == "\x1b[") {
      // Parameters are digits and semicolons, so the first of these letters ends the sequence.
      // Those ending in anything but m are skipped without making a cell.
      const std::size_t end = text.find_first_of("ABCDEFGHJKSTfhlmnsu", i + 2);
      if (end == std::string_view::npos) break;
      if (text[end] == 'm') ApplySgr(text.substr(i + 2, end - i - 2), pen);
      i = end + 1;
    } else {
      const auto lead = static_cast<unsigned char>(text[i]);
      // The lead byte gives the character's length: 0xE2 starts a three-byte character, which
      // becomes one cell. At the end of the text substr shortens a cut character.
      const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      PaneCell cell = pen;
      cell.ch = std::string(text.substr(i, length));
      pane.back().push_back(cell);
      i += length;
    }
  }
  // capture-pane ends its last row with a newline.
  if (pane.size() > 1 && pane.back().empty()) pane.pop_back();
  return pane;
}

std::string TextOf(const PaneRow& row) {
  std::string text;
  for (const PaneCell& cell : row) text += cell.ch;
  return text;
}

PaneCell CellAt(const Pane& pane, int x, int y) {
  if (y < 1 || y > static_cast<int>(pane.size())) return {" "};
  const PaneRow& row = pane[y - 1];
  if (x < 1 || x > static_cast<int>(row.size())) return {" "};
  return row[x - 1];
}

std::string RowText(const Pane& pane, int y) {
  if (y < 1 || y > static_cast<int>(pane.size())) return {};
  return TextOf(pane[y - 1]);
}

bool TmuxSession::Available() {
  try {
    return RunProgram("tmux", {"-V"}).exit_code == 0;
  } catch (const std::runtime_error&) {
    return false;
  }
}

// Example: it's becomes 'it'\''s', and empty text becomes '', still one word.
std::string ShellWord(std::string_view text) {
  std::string word = "'";
  for (char c : text) {
    if (c == '\'') word += "'\\''";  // ends the quote, an escaped quote, quotes again
    else word += c;
  }
  return word + "'";
}

// The process id keeps parallel test processes apart, the count keeps sessions within one process
// apart.
TmuxSession::TmuxSession(std::string_view name)
    : server_(std::string(name) + "-" + std::to_string(::getpid()) + "-" + std::to_string(sessions++)) {}

TmuxSession::~TmuxSession() {
  Tmux({"kill-server"});
  // tmux leaves its socket behind.
  if (!socket_.empty()) {
    // With an error code, remove reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove(socket_, ec);
  }
}

// Returns standard output only; the exit code and error text are dropped. The empty configuration
// keeps the user's tmux settings out of the tests.
std::string TmuxSession::Tmux(const std::vector<std::string>& args) {
  std::vector<std::string> all{"-L", server_, "-f", "/dev/null"};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram("tmux", all).out;
}

void TmuxSession::Start(const std::string& command, int columns, int rows, const std::filesystem::path& cwd) {
  std::vector<std::string> args{"new-session", "-d", "-x", std::to_string(columns), "-y", std::to_string(rows)};
  if (!cwd.empty()) args.insert(args.end(), {"-c", cwd.string()});
  args.push_back(command);
  // The server outlives its last session: a server still on its way out after KillSession
  // would take the next Start's client with it ("server exited unexpectedly").
  args.insert(args.end(), {";", "set-option", "-g", "exit-empty", "off"});
  // Calls RunProgram itself because Tmux would hide the exit code that decides whether to throw.
  std::vector<std::string> all{"-L", server_, "-f", "/dev/null"};
  all.insert(all.end(), args.begin(), args.end());
  const ProgramRun run = RunProgram("tmux", all);
  if (run.exit_code != 0) throw std::runtime_error("tmux cannot start a session: " + run.err);
  if (socket_.empty()) {
    // Asked once while the server runs, since the destructor needs the path after the server is
    // gone.
    socket_ = Tmux({"display-message", "-p", "#{socket_path}"});
    while (!socket_.empty() && socket_.back() == '\n') socket_.pop_back();
  }
}

void TmuxSession::KillSession() { Tmux({"kill-session"}); }

void TmuxSession::SendKeys(const std::vector<std::string>& keys) {
  std::vector<std::string> args{"send-keys"};
  args.insert(args.end(), keys.begin(), keys.end());
  Tmux(args);
}

void TmuxSession::SendBytes(std::string_view bytes) {
  std::vector<std::string> args{"send-keys", "-H"};
  char hex[3];
  // Unsigned, so that bytes from 0x80 up still print as two digits, which with the terminator fill
  // hex.
  for (unsigned char c : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", c);
    args.push_back(hex);
  }
  Tmux(args);
}

Pane TmuxSession::Capture(int history) {
  // -e keeps the colour sequences and -N the trailing spaces, so coloured blanks at a row's end
  // remain cells.
  std::vector<std::string> args{"capture-pane", "-p", "-e", "-N"};
  if (history > 0) args.insert(args.end(), {"-S", std::to_string(-history)});
  return ParsePane(Tmux(args));
}

Pane TmuxSession::WaitFor(const std::function<bool(const Pane&)>& shown, int history,
                          std::chrono::milliseconds timeout) {
  host::HostClock clock;
  const auto deadline = clock.Steady() + timeout;
  while (true) {
    Pane pane = Capture(history);
    // The condition is tested before the deadline, so even a zero timeout gets one capture. The
    // returned pane alone doesn't tell which of the two ended the wait.
    if (shown(pane) || clock.Steady() > deadline) return pane;
    clock.Wait(std::chrono::milliseconds(20));
  }
}

bool TmuxSession::Shows(const std::function<bool(const Pane&)>& shown, int history,
                        std::chrono::milliseconds timeout) {
  // Tests the returned pane again to tell success from a timeout, so shown must give the same
  // answer for the same pane.
  return shown(WaitFor(shown, history, timeout));
}

std::string TmuxSession::MouseModes() {
  std::string modes = Tmux({"display-message", "-p", "#{mouse_standard_flag}#{mouse_button_flag}#{mouse_sgr_flag}"});
  while (!modes.empty() && modes.back() == '\n') modes.pop_back();
  return modes;
}

}  // namespace support
