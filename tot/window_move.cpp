/*
 * Turns key and mouse events into Window::MoveBy calls and runs redraw only when the window moved,
 * since MoveBy leaves the interior empty.
 */
#include "tot/window_move.h"

namespace tot {

void MoveWithKeys(Toolkit& toolkit, Window& window, const std::function<void()>& redraw) {
  crt::Console& console = toolkit.console;
  console.SetCursorShape(crt::CursorShape::kHidden);
  auto move = [&](int columns, int rows) {
    if (window.MoveBy(console, columns, rows)) redraw();
  };
  while (true) {
    console.Flush();
    switch (toolkit.keys.ReadKey().code) {
      case key::kLeft: move(-1, 0); break;
      case key::kRight: move(1, 0); break;
      case key::kUp: move(0, -1); break;
      case key::kDown: move(0, 1); break;
      case key::kEnter:
      // Esc ends the move just as Enter does: the window stays where it is, and no step is undone.
      case key::kEsc: return;
      default: break;
    }
  }
}

std::optional<KeyEvent> DragWindow(Toolkit& toolkit, Window& window, int x, int y,
                                   const std::function<void()>& redraw) {
  crt::Console& console = toolkit.console;
  while (true) {
    console.Flush();
    const KeyEvent event = toolkit.keys.ReadKey();
    if (event.code == key::kLeftRelease) return std::nullopt;
    if (event.code != key::kLeftDrag) return event;
    // Where the window could not follow (the screen's edge), the grip stays on its border.
    const int left = window.left(), top = window.top();
    if (window.MoveBy(console, event.x - x, event.y - y)) redraw();
    // Adds the distance really moved: gripped at x 10 with left 5, a drag to x 3 asks for -7;
    // stopped at column 1, x becomes 6, so the window waits until the mouse is right of 6.
    x += window.left() - left;
    y += window.top() - top;
  }
}

}  // namespace tot
