/*
 * Chooses between a terminal and a plain backend when the console is opened, and wires the parts
 * of that choice together. On a terminal, a session, a key reader and a clock that keys can cut
 * short are built around the display, and the Console gets that clock in place of the caller's.
 * Otherwise the Console writes through a PlainDisplay and uses the caller's clock directly.
 * Restore undoes either setup, and the destructor runs it too.
 */
#include "crt/host_console.h"

#include <unistd.h>

#include <chrono>
#include <functional>

#include "crt/byte_sink.h"
#include "crt/plain_display.h"
#include "crt/terminal_display.h"
#include "crt/terminfo_keys.h"

namespace crt {

namespace {

constexpr int kOutput = STDOUT_FILENO;

// An unknown size counts as too small, and both dimensions must fit: 132x24 fails.
bool LargeEnough(const std::optional<TerminalSize>& size) {
  return size && size->columns >= kColumns && size->rows >= kRows;
}

// A dumb terminal prints lines: it cannot be drawn on.
bool Dumb(const std::string& term) { return term == "dumb"; }

// The console's clock on the terminal: a pause ends early on Enter, Space or Esc; other keys
// are dropped, and the screen is drawn again when the terminal changes meanwhile.
class KeyEndedWaits : public host::Clock {
 public:
  KeyEndedWaits(host::Clock& clock, TerminalKeys& keys) : clock_(clock), keys_(keys) {}

  std::int64_t NowNs() const override { return clock_.NowNs(); }
  std::chrono::nanoseconds Steady() const override { return clock_.Steady(); }

  void Wait(std::chrono::milliseconds duration) override {
    // The end is fixed once, so dropped keys do not lengthen the pause: after a letter 200 ms into
    // a 500 ms wait, about 300 ms are left.
    const std::chrono::nanoseconds end = clock_.Steady() + duration;
    while (true) {
      // Rounding up keeps a remainder of 0.3 ms as 1 ms; rounding down would end the pause early.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - clock_.Steady());
      if (left.count() <= 0) return;
      const std::optional<KeyEvent> key = keys_.ReadKey(left);
      if (!key) {
        // Without a key source ReadKey may come back before the time is up, so the rest is waited
        // out on the plain clock.
        if (keys_.gone()) clock_.Wait(std::chrono::ceil<std::chrono::milliseconds>(end - clock_.Steady()));
        return;
      }
      if (key->code == key::kEnter || key->code == ' ' || key->code == key::kEsc) return;
    }
  }

 private:
  host::Clock& clock_;
  TerminalKeys& keys_;
};

class HostConsoleImpl : public HostConsole {
 public:
  HostConsoleImpl(host::Clock& clock, HostConsoleOptions options) {
    host::Clock* console_clock = &clock;
    if (!Dumb(options.term) && LargeEnough(OutputTerminalSize())) {
      auto terminal = std::make_unique<TerminalDisplay>(FileDescriptorSink(kOutput), clock);
      terminal_ = terminal.get();
      display_ = std::move(terminal);
      session_ = std::make_unique<TerminalSession>(*terminal_);
      terminal_->SetRedrawCheck([session = session_.get()] { return session->TakeChange(); });
      if (options.mouse) terminal_->EnableMouse();
      // The callback looks up console_ only when it runs. It is still null here, so no key may be
      // read before the constructor has set it.
      keys_ = std::make_unique<TerminalKeys>(*session_, clock, SequenceTable(TerminfoSequences(options.term)),
                                             [this] { console_->Flush(); });
      key_ended_waits_ = std::make_unique<KeyEndedWaits>(clock, *keys_);
      console_clock = key_ended_waits_.get();
    } else {
      display_ = std::make_unique<PlainDisplay>(FileDescriptorSink(kOutput));
      CatchEndSignals();
    }
    console_ = std::make_unique<Console>(*display_, *console_clock);
  }

  ~HostConsoleImpl() override { Restore(); }

  Console& console() override { return *console_; }
  TerminalSession* session() override { return session_.get(); }
  TerminalKeys* keys() override { return keys_.get(); }

  // Pending output is flushed first, while the session still holds the terminal. The plain branch
  // has no session and releases the end signals that the constructor caught.
  void Restore() override {
    console_->Flush();
    if (session_) {
      session_->Restore();
    } else {
      ReleaseEndSignals();
    }
  }

 private:
  // Members are destroyed in reverse order, so the declaration order matters: console_ goes first,
  // because its destructor still draws through display_, and the keys go before the session they
  // refer to.
  std::unique_ptr<Display> display_;
  TerminalDisplay* terminal_ = nullptr;
  std::unique_ptr<TerminalSession> session_;
  std::unique_ptr<TerminalKeys> keys_;
  std::unique_ptr<KeyEndedWaits> key_ended_waits_;
  std::unique_ptr<Console> console_;
};

}  // namespace

std::unique_ptr<HostConsole> HostConsole::Open(host::Clock& clock, HostConsoleOptions options) {
  return std::make_unique<HostConsoleImpl>(clock, options);
}

// Reports the first obstacle found. Standard input is tested here but not by HostConsoleImpl,
// which looks only at the output and the terminal type.
std::optional<std::string> TerminalProblem(const std::string& term) {
  if (!::isatty(STDIN_FILENO)) return "standard input is not a terminal";
  if (!::isatty(kOutput)) return "standard output is not a terminal";
  if (Dumb(term)) return "TERM=dumb draws no form; --show and --set need no terminal";
  const std::optional<TerminalSize> size = OutputTerminalSize();
  if (!size) return "the terminal's size is unknown";
  if (!LargeEnough(size))
    return "the terminal has " + std::to_string(size->columns) + "x" + std::to_string(size->rows) +
           " cells, at least 80x25 are needed";
  return std::nullopt;
}

}  // namespace crt
