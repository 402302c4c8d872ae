#include "crt/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>

#include "host/unique_fd.h"
#include "host/write_all.h"

namespace crt {

namespace {

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;
constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kOtherSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

// What a signal handler needs; it can reach nothing else. There is one session at a time.
TerminalDisplay* volatile session_display = nullptr;
termios saved_mode{};
termios raw_mode{};
volatile std::sig_atomic_t raw_active = 0;
volatile std::sig_atomic_t input_gone = 0;
volatile std::sig_atomic_t resized = 0;
volatile std::sig_atomic_t resumed = 0;
host::UniqueFd wake_read;
host::UniqueFd wake_write;
struct sigaction previous_end[std::size(kEndSignals)];
bool end_signals_caught = false;
void (*volatile end_hook)(int) = nullptr;
struct sigaction previous_other[std::size(kOtherSignals)];

// Async-signal-safe: fixed bytes, write and tcsetattr.
void HandBack() {
  if (TerminalDisplay* display = session_display) host::WriteAll(kOutput, display->InterruptSequence());
  if (raw_active) ::tcsetattr(kInput, TCSANOW, &saved_mode);
}

void Wake() {
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = ::write(wake_write.get(), &byte, 1);
}

void OnEndSignal(int signal_number) {
  HandBack();
  if (void (*hook)(int) = end_hook) hook(signal_number);
  // SA_RESETHAND put the previous default back; the signal acts once this handler returns.
  ::raise(signal_number);
}

void OnSuspend(int) {
  const int saved_errno = errno;
  HandBack();
  // Stop as Ctrl+Z would have stopped us; the handler goes on from here after `fg`.
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &stop, &ours);
  sigset_t only_stop;
  sigemptyset(&only_stop);
  sigaddset(&only_stop, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &only_stop, nullptr);
  ::raise(SIGTSTP);
  ::sigaction(SIGTSTP, &ours, nullptr);
  resumed = 1;
  Wake();
  errno = saved_errno;
}

void OnContinue(int) {
  const int saved_errno = errno;
  resumed = 1;
  Wake();
  errno = saved_errno;
}

void OnResize(int) {
  const int saved_errno = errno;
  resized = 1;
  Wake();
  errno = saved_errno;
}

void Install(int signal_number, void (*handler)(int), int flags, struct sigaction& previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  for (int blocked : kOtherSignals) sigaddset(&action.sa_mask, blocked);
  // A shell may take the terminal back before the handler is done (it saw a wrapper script
  // stop first); with TTOU blocked the terminal's mode is still put back then.
  sigaddset(&action.sa_mask, SIGTTOU);
  ::sigaction(signal_number, nullptr, &previous);
  // A signal ignored by whoever started us (nohup) stays ignored.
  if (previous.sa_handler != SIG_IGN) ::sigaction(signal_number, &action, nullptr);
}

bool ForegroundTerminal() {
  return ::isatty(kInput) && ::tcgetpgrp(kInput) == ::getpgrp();
}

}  // namespace

void SetEndSignalHook(void (*hook)(int signal_number)) { end_hook = hook; }

void CatchEndSignals() {
  if (end_signals_caught) return;
  end_signals_caught = true;
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i)
    Install(kEndSignals[i], OnEndSignal, SA_RESETHAND, previous_end[i]);
}

void ReleaseEndSignals() {
  if (!end_signals_caught) return;
  end_signals_caught = false;
  for (std::size_t i = 0; i < std::size(kEndSignals); ++i) ::sigaction(kEndSignals[i], &previous_end[i], nullptr);
}

std::optional<TerminalSize> OutputTerminalSize() {
  winsize size{};
  if (!::isatty(kOutput) || ::ioctl(kOutput, TIOCGWINSZ, &size) != 0) return std::nullopt;
  return TerminalSize{size.ws_col, size.ws_row};
}

TerminalSession::TerminalSession(TerminalDisplay& display) : display_(display) {
  int pipe_ends[2];
  if (::pipe2(pipe_ends, O_NONBLOCK | O_CLOEXEC) == 0) {
    wake_read.reset(pipe_ends[0]);
    wake_write.reset(pipe_ends[1]);
  }
  input_gone = 0;
  resized = 0;
  resumed = 0;
  session_display = &display_;
  if (ForegroundTerminal() && ::tcgetattr(kInput, &saved_mode) == 0) {
    raw_mode = saved_mode;
    // Bytes as typed: no line editing, no echo, no flow control, CR kept as CR. The signal
    // keys still signal.
    raw_mode.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    raw_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    raw_mode.c_cc[VMIN] = 1;
    raw_mode.c_cc[VTIME] = 0;
    raw_active = 1;
  } else {
    input_gone = 1;
  }
  CatchEndSignals();
  Install(SIGTSTP, OnSuspend, SA_RESTART, previous_other[0]);
  Install(SIGCONT, OnContinue, SA_RESTART, previous_other[1]);
  Install(SIGWINCH, OnResize, SA_RESTART, previous_other[2]);
  if (raw_active) ::tcsetattr(kInput, TCSAFLUSH, &raw_mode);
}

TerminalSession::~TerminalSession() { Restore(); }

bool TerminalSession::reads_keys() const { return raw_active && !input_gone; }

TerminalSession::Input TerminalSession::Read(std::string& bytes, int timeout_ms) {
  if (restored_) return Input::kGone;
  pollfd fds[2] = {{wake_read.get(), POLLIN, 0}, {kInput, POLLIN, 0}};
  const nfds_t count = reads_keys() ? 2 : 1;
  if (count == 1 && timeout_ms < 0) return Input::kGone;
  const int ready = ::poll(fds, count, timeout_ms);
  if (ready < 0) return errno == EINTR ? Input::kWoken : Input::kGone;
  if (ready == 0) return Input::kTimeout;
  if (fds[0].revents != 0) {
    char drain[64];
    while (::read(wake_read.get(), drain, sizeof drain) > 0) {
    }
    return Input::kWoken;
  }
  char buffer[256];
  ssize_t n;
  do {
    n = ::read(kInput, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) {
    input_gone = 1;
    return Input::kGone;
  }
  bytes.append(buffer, static_cast<std::size_t>(n));
  return Input::kBytes;
}

std::optional<TerminalChange> TerminalSession::TakeChange() {
  if (!resized && !resumed) return std::nullopt;
  TerminalChange change;
  change.resumed = resumed != 0;
  resized = 0;
  resumed = 0;
  if (change.resumed && raw_active) ::tcsetattr(kInput, TCSANOW, &raw_mode);
  if (std::optional<TerminalSize> size = OutputTerminalSize()) change.size = *size;
  return change;
}

void TerminalSession::Restore() {
  if (restored_) return;
  restored_ = true;
  display_.Restore();
  // Keys typed while the program ran are not handed to the shell.
  if (raw_active) ::tcsetattr(kInput, TCSAFLUSH, &saved_mode);
  raw_active = 0;
  ReleaseEndSignals();
  for (std::size_t i = 0; i < std::size(kOtherSignals); ++i)
    ::sigaction(kOtherSignals[i], &previous_other[i], nullptr);
  session_display = nullptr;
  wake_read.reset();
  wake_write.reset();
}

}  // namespace crt
