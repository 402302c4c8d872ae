#pragma once
// The console a program gets on the host: drawn on the terminal when standard output is a
// terminal of at least 80x25, else written as plain lines (a log, a pipe, cron).

#include <memory>

#include "crt/console.h"

namespace crt {

class HostConsole {
 public:
  static std::unique_ptr<HostConsole> Open();
  virtual ~HostConsole() = default;
  virtual Console& console() = 0;
  // True when the screen is drawn on a terminal (false for the plain backend).
  virtual bool on_terminal() const = 0;
  // Leaves the terminal as it was found; safe to call more than once and from a signal path.
  virtual void Restore() = 0;
};

}  // namespace crt
