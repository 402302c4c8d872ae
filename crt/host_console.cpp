#include "crt/host_console.h"

#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "crt/byte_sink.h"
#include "crt/host_clock.h"
#include "crt/plain_display.h"
#include "crt/terminal_display.h"

namespace crt {

namespace {

constexpr int kOutput = STDOUT_FILENO;
// How long an ESC may stand alone before it counts as the Esc key.
constexpr int kEscapeWaitMs = 30;

bool LargeEnough(const std::optional<TerminalSize>& size) {
  return size && size->columns >= kColumns && size->rows >= kRows;
}

// A pause on the terminal: Enter, Space or Esc end it early; other keys are dropped, and the
// screen is drawn again when the terminal changes meanwhile.
class SessionClock : public Clock {
 public:
  SessionClock(TerminalSession& session, std::function<void()> redraw)
      : session_(session), redraw_(std::move(redraw)) {}

  void Pause(int milliseconds) override {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    std::string typed;
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return;
      switch (session_.Read(typed, static_cast<int>(left))) {
        case TerminalSession::Input::kTimeout: return;
        case TerminalSession::Input::kWoken: redraw_(); break;
        case TerminalSession::Input::kGone: std::this_thread::sleep_until(end); return;
        case TerminalSession::Input::kBytes:
          if (EndsPause(typed)) return;
          break;
      }
    }
  }

 private:
  bool EndsPause(std::string& typed) {
    // A lone ESC is the Esc key unless the rest of a sequence follows at once.
    if (typed == "\x1b" && session_.Read(typed, kEscapeWaitMs) == TerminalSession::Input::kTimeout) return true;
    const bool ends = typed.find_first_of("\r\n ") != std::string::npos;
    if (typed != "\x1b") typed.clear();
    return ends;
  }

  TerminalSession& session_;
  std::function<void()> redraw_;
};

class HostConsoleImpl : public HostConsole {
 public:
  explicit HostConsoleImpl(HostConsoleOptions options) {
    if (LargeEnough(OutputTerminalSize())) {
      auto terminal = std::make_unique<TerminalDisplay>(FileDescriptorSink(kOutput));
      terminal_ = terminal.get();
      display_ = std::move(terminal);
      session_ = std::make_unique<TerminalSession>(*terminal_);
      terminal_->SetRedrawCheck([session = session_.get()] { return session->TakeChange(); });
      if (options.mouse) terminal_->EnableMouse();
      clock_ = std::make_unique<SessionClock>(*session_, [this] { console_->Flush(); });
    } else {
      display_ = std::make_unique<PlainDisplay>(FileDescriptorSink(kOutput));
      clock_ = std::make_unique<HostClock>();
      CatchEndSignals();
    }
    console_ = std::make_unique<Console>(*display_, *clock_);
  }

  ~HostConsoleImpl() override { Restore(); }

  Console& console() override { return *console_; }
  TerminalSession* session() override { return session_.get(); }

  void Restore() override {
    console_->Flush();
    if (session_) {
      session_->Restore();
    } else {
      ReleaseEndSignals();
    }
  }

 private:
  std::unique_ptr<Display> display_;
  TerminalDisplay* terminal_ = nullptr;
  std::unique_ptr<TerminalSession> session_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<Console> console_;
};

}  // namespace

std::unique_ptr<HostConsole> HostConsole::Open(HostConsoleOptions options) {
  return std::make_unique<HostConsoleImpl>(options);
}

std::optional<std::string> TerminalProblem() {
  if (!::isatty(STDIN_FILENO)) return "standard input is not a terminal";
  if (!::isatty(kOutput)) return "standard output is not a terminal";
  const std::optional<TerminalSize> size = OutputTerminalSize();
  if (!size) return "the terminal's size is unknown";
  if (!LargeEnough(size))
    return "the terminal has " + std::to_string(size->columns) + "x" + std::to_string(size->rows) +
           " cells, at least 80x25 are needed";
  return std::nullopt;
}

}  // namespace crt
