#pragma once
// Where the toolkit's keys come from: the terminal, or a script in tests.

#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

#include "tot/key_codes.h"

namespace tot {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for the next key or click.
  virtual KeyEvent ReadKey() = 0;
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
