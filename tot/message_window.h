#pragma once
// A message window: a single-line framed window centred on the screen, sized to its lines and
// title, its lines written one per row in the body colour, and an OK button below them. It
// closes on Enter, O, Esc, a click on the button or on the close icon.

#include <string>
#include <string_view>
#include <vector>

#include "tot/toolkit.h"
#include "tot/window.h"

namespace tot {

class MessageWindow {
 public:
  explicit MessageWindow(std::string title);

  // The window's colours may be set before Show; its place is worked out by Show.
  Window& window() { return window_; }
  void AddLine(std::string_view line) { lines_.emplace_back(line); }

  // Shows the window and returns when the user has closed it, with the screen beneath put
  // back after a pause of 100 milliseconds.
  void Show(Toolkit& toolkit);

 private:
  std::string title_;
  std::vector<std::string> lines_;
  Window window_;
};

}  // namespace tot
