#include "crt/host_console.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>

#include "crt/byte_sink.h"
#include "crt/host_clock.h"
#include "crt/plain_display.h"
#include "crt/terminal_display.h"

namespace crt {

namespace {

constexpr int kOutput = STDOUT_FILENO;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The one terminal a signal must leave sane. A signal handler can reach nothing else.
TerminalDisplay* volatile signal_display = nullptr;

void RestoreAndRaise(int signal_number) {
  TerminalDisplay* display = signal_display;
  if (display != nullptr && !display->restored()) {
    const std::string_view bytes = display->RestoreSequence();
    [[maybe_unused]] const ssize_t written = ::write(kOutput, bytes.data(), bytes.size());
  }
  // SA_RESETHAND put the default action back; it acts once this handler returns.
  ::raise(signal_number);
}

bool TerminalIsLargeEnough() {
  if (!::isatty(kOutput)) return false;
  winsize size{};
  if (::ioctl(kOutput, TIOCGWINSZ, &size) != 0) return false;
  return size.ws_col >= kColumns && size.ws_row >= kRows;
}

class HostConsoleImpl : public HostConsole {
 public:
  HostConsoleImpl() {
    if (TerminalIsLargeEnough()) {
      auto terminal = std::make_unique<TerminalDisplay>(FileDescriptorSink(kOutput));
      terminal_ = terminal.get();
      display_ = std::move(terminal);
      InstallSignalHandlers();
    } else {
      display_ = std::make_unique<PlainDisplay>(FileDescriptorSink(kOutput));
    }
    console_ = std::make_unique<Console>(*display_, clock_);
  }

  ~HostConsoleImpl() override {
    Restore();
    RemoveSignalHandlers();
  }

  Console& console() override { return *console_; }
  bool on_terminal() const override { return terminal_ != nullptr; }

  void Restore() override {
    console_->Flush();
    if (terminal_ != nullptr) terminal_->Restore();
  }

 private:
  void InstallSignalHandlers() {
    if (signal_display != nullptr) return;
    signal_display = terminal_;
    struct sigaction action {};
    action.sa_handler = RestoreAndRaise;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
      sigaction(kSignals[i], nullptr, &previous_[i]);
      // A signal ignored by whoever started us (nohup) stays ignored.
      if (previous_[i].sa_handler != SIG_IGN) sigaction(kSignals[i], &action, nullptr);
    }
    handlers_installed_ = true;
  }

  void RemoveSignalHandlers() {
    if (!handlers_installed_) return;
    for (std::size_t i = 0; i < std::size(kSignals); ++i) {
      sigaction(kSignals[i], &previous_[i], nullptr);
    }
    signal_display = nullptr;
    handlers_installed_ = false;
  }

  HostClock clock_;
  std::unique_ptr<Display> display_;
  TerminalDisplay* terminal_ = nullptr;
  std::unique_ptr<Console> console_;
  bool handlers_installed_ = false;
  struct sigaction previous_[std::size(kSignals)] {};
};

}  // namespace

std::unique_ptr<HostConsole> HostConsole::Open() { return std::make_unique<HostConsoleImpl>(); }

}  // namespace crt
