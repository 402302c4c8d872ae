#pragma once
// What every item of a form is: it may be drawn, may take the focus, may claim a key or a click,
// and may carry an identifier for the help hook and a hint.

#include <optional>
#include <string>

#include "crt/console.h"
#include "tot/input_look.h"
#include "tot/window.h"

namespace tot {

// What an item makes of a key it claims: an action code for the form manager, and whether the
// focus moves to the item first.
struct Claim {
  int action = 0;
  bool focus_item = false;
};

// Where an item draws: the console, the form's window, and the look of input items.
struct ItemContext {
  crt::Console& console;
  const Window& window;
  const InputLook& look;
};

struct Hint {
  int column = 0;
  int row = 0;
  std::string text;
};

class Item {
 public:
  virtual ~Item() = default;

  virtual bool CanFocus() const { return false; }
  virtual void Draw(ItemContext&, bool /*focused*/) {}
  // Shows the cursor as the item wants it while it has the focus.
  virtual void ShowCursor(ItemContext& context) { context.console.SetCursorShape(crt::CursorShape::kHidden); }
  // A key offered to the item; focused says whether it has the focus.
  virtual std::optional<Claim> OfferKey(ItemContext&, int /*code*/, bool /*focused*/) { return std::nullopt; }
  // A click at an interior position of the form's window.
  virtual std::optional<Claim> OfferClick(int /*column*/, int /*row*/) { return std::nullopt; }

  int id() const { return id_; }
  void SetId(int id) { id_ = id; }
  const std::optional<Hint>& hint() const { return hint_; }
  void SetHint(int column, int row, std::string text) { hint_ = Hint{column, row, std::move(text)}; }

 private:
  int id_ = 0;
  std::optional<Hint> hint_;
};

}  // namespace tot
