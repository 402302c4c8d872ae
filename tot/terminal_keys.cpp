#include "tot/terminal_keys.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <string_view>

#include "tot/terminfo_keys.h"

namespace tot {

namespace {

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;
// xterm: report button presses (1000) in the SGR form (1006); off in the reverse order.
constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What a signal handler needs to leave the terminal sane; it can reach nothing else.
termios saved_mode{};
volatile std::sig_atomic_t raw_active = 0;
struct sigaction previous_actions[std::size(kSignals)];

void LeaveRawMode() {
  if (!raw_active) return;
  raw_active = 0;
  ::tcsetattr(kInput, TCSAFLUSH, &saved_mode);
  [[maybe_unused]] ssize_t written = ::write(kOutput, kMouseOff.data(), kMouseOff.size());
}

void RestoreOnSignal(int signal_number) {
  LeaveRawMode();
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    if (kSignals[i] != signal_number) continue;
    void (*previous)(int) = previous_actions[i].sa_handler;
    // A handler installed before ours (the console's) restores its part and raises again.
    if ((previous_actions[i].sa_flags & SA_SIGINFO) == 0 && previous != SIG_DFL && previous != SIG_IGN) {
      previous(signal_number);
      return;
    }
  }
  // SA_RESETHAND put the default action back; it acts once this handler returns.
  ::raise(signal_number);
}

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = RestoreOnSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &previous_actions[i]);
}

void RemoveSignalHandlers() {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &previous_actions[i], nullptr);
}

}  // namespace

std::optional<std::string> TerminalProblem() {
  if (!::isatty(kInput)) return "standard input is not a terminal";
  if (!::isatty(kOutput)) return "standard output is not a terminal";
  winsize size{};
  if (::ioctl(kOutput, TIOCGWINSZ, &size) != 0) return "the terminal's size is unknown";
  if (size.ws_col < 80 || size.ws_row < 25)
    return "the terminal has " + std::to_string(size.ws_col) + "x" + std::to_string(size.ws_row) +
           " cells, at least 80x25 are needed";
  return std::nullopt;
}

std::unique_ptr<TerminalKeys> TerminalKeys::Open() {
  SequenceTable table;
  if (const char* term = std::getenv("TERM"))
    for (const KeySequence& sequence : TerminfoSequences(term)) table.Add(sequence.bytes, sequence.code);
  std::unique_ptr<TerminalKeys> keys(new TerminalKeys(std::move(table)));

  if (::tcgetattr(kInput, &saved_mode) == 0) {
    termios raw = saved_mode;
    // Bytes as typed: no line editing, no echo, no flow control, CR kept as CR. Ctrl+C still
    // interrupts; Ctrl+Z must not stop the program with the terminal left raw.
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    InstallSignalHandlers();
    raw_active = 1;
    ::tcsetattr(kInput, TCSAFLUSH, &raw);
    [[maybe_unused]] ssize_t written = ::write(kOutput, kMouseOn.data(), kMouseOn.size());
  }
  return keys;
}

TerminalKeys::~TerminalKeys() { Restore(); }

void TerminalKeys::Restore() {
  if (!raw_active) return;
  LeaveRawMode();
  RemoveSignalHandlers();
}

bool TerminalKeys::ReadMore(int timeout_ms) {
  if (gone_) return false;
  pollfd input{kInput, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&input, 1, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  if (ready == 0) return false;
  char buffer[256];
  ssize_t count;
  do {
    count = ::read(kInput, buffer, sizeof buffer);
  } while (count < 0 && errno == EINTR);
  if (count <= 0) {
    gone_ = true;
    return false;
  }
  pending_.append(buffer, static_cast<std::size_t>(count));
  return true;
}

KeyEvent TerminalKeys::ReadKey() {
  while (true) {
    if (pending_.empty() && !ReadMore(-1)) return Key(key::kEsc);
    Decoded decoded = DecodeKey(pending_, table_, false);
    while (decoded.status == DecodeStatus::kNeedMore) {
      bool more = ReadMore(kEscapeWaitMs);
      decoded = DecodeKey(pending_, table_, !more);
    }
    pending_.erase(0, std::max<std::size_t>(decoded.length, 1));
    if (decoded.status == DecodeStatus::kKey) return decoded.event;
  }
}

}  // namespace tot
