#pragma once
// The key loop of a window that holds the keyboard until it is done with: a refused key is
// beeped at, Ctrl+F5 and a drag on the top border move the window (its contents drawn again
// after every step), a click on the close icon ends the loop. Every other key or click goes to
// the window's own handler, which ends the loop by returning a code.

#include <functional>
#include <optional>

#include "tot/key_source.h"
#include "tot/toolkit.h"
#include "tot/window.h"

namespace tot {

struct ModalWindow {
  Window& window;
  std::function<void()> redraw;       // the contents, after each step of a move
  std::function<void()> before_read;  // before each key is waited for (the cursor); may be empty
  std::function<std::optional<int>(const KeyEvent& event)> handle;  // a code ends the loop
};

// The code the handler ended the loop with; nothing when the close icon was clicked.
std::optional<int> RunModal(Toolkit& toolkit, const ModalWindow& modal);

}  // namespace tot
