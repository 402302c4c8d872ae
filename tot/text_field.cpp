/*
 * Edits one line of text in place and redraws it after the keys it handles, apart from Enter,
 * which only reports an action. The cursor stays between 0 and the smaller of the text length and
 * the width, though SetText may store more text than the field shows. Keys count only with the
 * focus, while a click can bring the focus here.
 */
#include "tot/text_field.h"

#include <algorithm>

#include "common/ascii_case.h"
#include "tot/actions.h"
#include "tot/key_source.h"

namespace tot {

TextField::TextField(int column, int row, int width, std::uint8_t fill)
    : column_(column), row_(row), width_(static_cast<std::size_t>(width)), fill_(fill) {}

void TextField::SetText(std::string_view text) {
  text_ = std::string(text.substr(0, std::min(text.size(), kMaxText)));
  cursor_ = CursorLimit();
}

// With a width of 10, a text of 4 characters allows places 0 to 4, and one of 12 allows 0 to 10.
std::size_t TextField::CursorLimit() const { return std::min(text_.size(), width_); }

void TextField::Draw(ItemContext& context, bool focused) {
  // Capitals are written into text_ itself, so drawing changes what text() returns. Without
  // case_while_editing_ this waits until the field is drawn without the focus.
  if (letter_case_ == LetterCase::kCapitals && (!focused || case_while_editing_))
    text_ = common::AsciiUpper(text_);
  const InputLook& look = context.look;
  context.window.WriteInterior(context.console, LabelStart(), row_, label_,
                               focused ? look.label_focused : look.label);
  std::uint8_t attr = focused ? look.field_focused : look.field;
  for (std::size_t i = 0; i < width_; ++i) {
    auto ch = i < text_.size() ? static_cast<std::uint8_t>(text_[i]) : fill_;
    context.window.PutInterior(context.console, column_ + static_cast<int>(i), row_, {ch, attr});
  }
}

void TextField::ShowCursor(ItemContext& context) {
  context.console.SetCursorShape(insert_mode_ ? crt::CursorShape::kHalfBlock : crt::CursorShape::kUnderline);
  context.console.PlaceCursor(context.window.left() + column_ + static_cast<int>(cursor_),
                              context.window.top() + row_);
}

bool TextField::Type(std::uint8_t ch) {
  // With width 3, text "abc" and the cursor at 1, overtyping X gives "aXc", but inserting is
  // refused because the field is full. Behind the last column both modes refuse.
  if (cursor_ >= width_ || (insert_mode_ && text_.size() >= width_)) return false;
  if (insert_mode_)
    text_.insert(cursor_, 1, static_cast<char>(ch));
  else if (cursor_ < text_.size())
    text_[cursor_] = static_cast<char>(ch);
  else
    text_.push_back(static_cast<char>(ch));
  ++cursor_;
  return true;
}

std::optional<Claim> TextField::OfferKey(ItemContext& context, int code, bool focused) {
  if (!focused) return std::nullopt;
  if (code == key::kEnter) return Claim{action::kEnterInField};
  // Alt+letter codes lie above 256, so this range keeps them from being typed as characters.
  if (code >= 32 && code <= 255) {
    if (!Type(static_cast<std::uint8_t>(code))) context.console.Beep();
  } else if (code == key::kBackspace) {
    if (cursor_ > 0) text_.erase(--cursor_, 1);
  } else if (code == key::kDel) {
    if (cursor_ < text_.size()) text_.erase(cursor_, 1);
  } else if (code == key::kLeft) {
    if (cursor_ > 0) --cursor_;
  } else if (code == key::kRight) {
    if (cursor_ < CursorLimit()) ++cursor_;
  } else if (code == key::kHome) {
    cursor_ = 0;
  } else if (code == key::kEnd) {
    cursor_ = CursorLimit();
  } else if (code == key::kInsert) {
    insert_mode_ = !insert_mode_;
  } else if (code == key::kAltD) {
    text_.clear();
    cursor_ = 0;
  } else {
    return std::nullopt;
  }
  Draw(context, true);
  return Claim{action::kNothing};
}

std::optional<Claim> TextField::OfferClick(int column, int row) {
  // A label of 4 characters beside a field at column 10 starts at column 5 and leaves column 9
  // blank; clicks on label, gap and field all count.
  if (row != row_ || column < LabelStart() || column >= column_ + static_cast<int>(width_)) return std::nullopt;
  return Claim{action::kNothing, true};
}

}  // namespace tot
