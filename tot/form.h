#pragma once
// The form manager: a window, items in the order they were added, a focus ring over the items
// that can take the focus, and a help hook. A run draws the items and handles keys and clicks
// until an action ends it; the focus stays from one run to the next. The window moves with
// Ctrl+F5 and then the cursor keys (Enter or Esc ends the move), or by a drag on its top
// border; it keeps its place from one run to the next.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "tot/item.h"
#include "tot/toolkit.h"
#include "tot/window.h"

namespace tot {

class Form {
 public:
  // The form's window stands at screen columns 10 to 70, rows 5 to 20, with a close icon and
  // no title.
  explicit Form(Toolkit& toolkit);

  Window& window() { return window_; }
  // Items keep the order in which they are added; the form does not own them.
  void Add(Item& item) { items_.push_back(&item); }
  // Called with the focused item's identifier; the default only beeps.
  void SetHelpHook(std::function<void(int)> hook) { help_hook_ = std::move(hook); }
  void DrawWindow() { window_.Draw(toolkit_.console); }

  // Returns the action code that ended the run: 3, 4, or one of 9 to 17.
  std::uint8_t Run();
  const Item* focused() const { return focus_ ? items_[*focus_] : nullptr; }

 private:
  struct Found {
    Claim claim;
    std::size_t item = 0;
  };
  // What a key or click that is no move of the window does; the code of an action that ends
  // the run.
  std::optional<int> Act(ItemContext& context, const KeyEvent& event);
  std::optional<Found> ClaimKey(ItemContext& context, int code);
  std::optional<Found> ClaimClick(int x, int y);
  void MoveFocus(ItemContext& context, std::size_t to);
  void DrawItems(ItemContext& context);
  void Step(ItemContext& context, int direction);
  void ShowHint(bool show);

  Toolkit& toolkit_;
  Window window_;
  std::vector<Item*> items_;
  std::optional<std::size_t> focus_;
  std::function<void(int)> help_hook_;
};

}  // namespace tot
