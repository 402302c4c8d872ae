/*
 * Reads events until a click on the close icon, which returns nothing, or a code from the handler;
 * refused keys and window moves are dealt with here and never reach the handler.
 */
#include "tot/modal_loop.h"

#include "tot/window_move.h"

namespace tot {

std::optional<int> RunModal(Toolkit& toolkit, const ModalWindow& modal) {
  crt::Console& console = toolkit.console;
  Window& window = modal.window;
  // A key or press that ended a drag is acted on next, as if just read.
  std::optional<KeyEvent> next;
  while (true) {
    if (modal.before_read) modal.before_read();
    console.Flush();
    // An event left by a drag passes the same tests as a fresh one, so it can close the window or
    // start another drag.
    KeyEvent event = next ? *next : toolkit.keys.ReadKey();
    next.reset();
    if (event.refused) {
      console.Beep();
      continue;
    }
    if (event.code == key::kLeftClick && window.OnCloseIcon(event.x, event.y)) return std::nullopt;
    if (event.code == key::kLeftClick && window.OnTopBorder(event.x, event.y)) {
      next = DragWindow(toolkit, window, event.x, event.y, modal.redraw);
      continue;
    }
    if (event.code == key::kCtrlF5) {
      MoveWithKeys(toolkit, window, modal.redraw);
      continue;
    }
    if (const std::optional<int> code = modal.handle(event)) return code;
  }
}

}  // namespace tot
