#pragma once
// Moving a drawn window as the toolkit lets the user: Ctrl+F5 and then the cursor keys, a cell
// at a time, until Enter or Esc; or a drag on its top border with the left mouse button. After
// every step the owner draws the window's contents again.

#include <functional>
#include <optional>

#include "tot/key_source.h"
#include "tot/toolkit.h"
#include "tot/window.h"

namespace tot {

// After Ctrl+F5: the window follows the cursor keys until Enter or Esc.
void MoveWithKeys(Toolkit& toolkit, Window& window, const std::function<void()>& redraw);

// The window follows the mouse, pressed on its top border at x, y, until the button is let go.
// A key or a press that ends the drag instead is handed back, for the owner to act on.
std::optional<KeyEvent> DragWindow(Toolkit& toolkit, Window& window, int x, int y,
                                   const std::function<void()>& redraw);

}  // namespace tot
