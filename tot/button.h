#pragma once
// A button: a caption whose characters between two "~" marks are its hot letter, an action
// code, an optional hot key that works from anywhere in the form, and a one-cell shadow.

#include <string>
#include <string_view>

#include "tot/item.h"

namespace tot {

// A caption without its "~" marks, and where the marked characters stand in it.
struct Caption {
  std::string text;
  std::size_t hot_begin = 0;
  std::size_t hot_end = 0;
};
Caption ParseCaption(std::string_view marked);

// Draws a caption at an interior position with its shadow: 0xDC right of it, 0xDF under it from
// its second column to one past its end, black on the background found there.
void DrawButtonFace(ItemContext& context, int column, int row, const Caption& caption, bool focused);

class Button : public Item {
 public:
  Button(int column, int row, std::string_view caption, int action);
  void SetHotKey(int key_code) { hot_key_ = key_code; }
  int action() const { return action_; }

  bool CanFocus() const override { return true; }
  void Draw(ItemContext& context, bool focused) override;
  std::optional<Claim> OfferKey(ItemContext& context, int code, bool focused) override;
  std::optional<Claim> OfferClick(int column, int row) override;

 private:
  // What pressing the button's hot key, or clicking it, does: a finishing button takes the
  // focus first; Esc-like and help buttons act at once and leave the focus where it is.
  Claim Press() const;

  int column_, row_;
  Caption caption_;
  int action_;
  int hot_key_ = 0;
};

}  // namespace tot
