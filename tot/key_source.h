#pragma once
// Where the toolkit's keys come from: the terminal's keys of crt/, or a script in tests. The
// toolkit takes the keys as the console numbers them (crt/key_codes.h).

#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

#include "crt/key_codes.h"
#include "crt/terminal_keys.h"

namespace tot {

namespace key = crt::key;
using crt::Click;
using crt::Drag;
using crt::Key;
using crt::KeyEvent;
using crt::Refused;
using crt::Release;

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for the next key or click.
  virtual KeyEvent ReadKey() = 0;
};

// The terminal's keys; a terminal that is gone reads as Esc from then on.
class TerminalKeySource : public KeySource {
 public:
  explicit TerminalKeySource(crt::TerminalKeys& keys) : keys_(keys) {}
  KeyEvent ReadKey() override { return keys_.ReadKey().value_or(Key(key::kEsc)); }

 private:
  crt::TerminalKeys& keys_;
};

// Hands out keys a test has queued; running out is a test fault, not a wait.
class ScriptedKeys : public KeySource {
 public:
  struct Exhausted : std::runtime_error {
    Exhausted() : std::runtime_error("the scripted keys ran out") {}
  };

  ScriptedKeys() = default;
  ScriptedKeys(std::initializer_list<KeyEvent> events) : events_(events) {}
  void Push(KeyEvent event) { events_.push_back(event); }
  void Push(std::initializer_list<KeyEvent> events) { events_.insert(events_.end(), events); }
  // Queues each byte of a text as its character key.
  void Type(std::string_view text) {
    for (char c : text) events_.push_back(Key(static_cast<unsigned char>(c)));
  }
  std::size_t pending() const { return events_.size(); }

  KeyEvent ReadKey() override {
    if (events_.empty()) throw Exhausted();
    KeyEvent event = events_.front();
    events_.pop_front();
    return event;
  }

 private:
  std::deque<KeyEvent> events_;
};

}  // namespace tot
