#pragma once
// A one-line text field with a label on its left. It shows width columns of its text followed
// by the fill character, keeps a text of up to 255 characters whole, and lets at most width
// characters be typed.

#include <cstdint>
#include <string>
#include <string_view>

#include "tot/item.h"

namespace tot {

enum class LetterCase { kAsTyped, kCapitals };

class TextField : public Item {
 public:
  static constexpr std::size_t kMaxText = 255;

  // The fill character is the look's current one, copied now.
  TextField(int column, int row, int width, std::uint8_t fill);

  void SetLabel(std::string label) { label_ = std::move(label); }
  void SetLetterCase(LetterCase letter_case) { letter_case_ = letter_case; }
  // Case conversion also while the field is being edited.
  void SetCaseWhileEditing(bool on) { case_while_editing_ = on; }

  // The whole text, cut at 255 characters; the cursor goes behind its last character.
  void SetText(std::string_view text);
  const std::string& text() const { return text_; }
  std::size_t cursor() const { return cursor_; }
  bool insert_mode() const { return insert_mode_; }

  bool CanFocus() const override { return true; }
  void Draw(ItemContext& context, bool focused) override;
  void ShowCursor(ItemContext& context) override;
  std::optional<Claim> OfferKey(ItemContext& context, int code, bool focused) override;
  std::optional<Claim> OfferClick(int column, int row) override;

 private:
  // The places the cursor may take: 0 to behind the text, never past the place behind the
  // last shown column.
  std::size_t CursorLimit() const;
  // Returns false when the character is refused.
  bool Type(std::uint8_t ch);
  int LabelStart() const { return column_ - 1 - static_cast<int>(label_.size()); }

  int column_, row_;
  std::size_t width_;
  std::uint8_t fill_;
  std::string label_;
  LetterCase letter_case_ = LetterCase::kAsTyped;
  bool case_while_editing_ = false;
  std::string text_;
  std::size_t cursor_ = 0;
  bool insert_mode_ = false;
};

}  // namespace tot
