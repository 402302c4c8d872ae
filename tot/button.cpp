/*
 * Splits a marked caption into plain text and a hot range, paints both with a shadow, and answers
 * keys and clicks with a claim or nothing. The constructor parses the caption once, so drawing and
 * click tests measure the same text without marks.
 */
#include "tot/button.h"

#include "tot/actions.h"
#include "tot/key_source.h"

namespace tot {

namespace {
constexpr std::uint8_t kShadowRight = 0xDC, kShadowBelow = 0xDF;
}  // namespace

Caption ParseCaption(std::string_view marked) {
  Caption caption;
  int marks = 0;
  for (char c : marked) {
    // The first mark sets the start and each later one overwrites the end: "~O~K" gives "OK" with
    // range 0 to 1, "~O~K~" range 0 to 2.
    if (c == '~') {
      (++marks == 1 ? caption.hot_begin : caption.hot_end) = caption.text.size();
      continue;
    }
    caption.text.push_back(c);
  }
  if (marks < 2) caption.hot_begin = caption.hot_end = 0;
  return caption;
}

void DrawButtonFace(ItemContext& context, int column, int row, const Caption& caption, bool focused) {
  const InputLook& look = context.look;
  for (std::size_t i = 0; i < caption.text.size(); ++i) {
    bool hot = i >= caption.hot_begin && i < caption.hot_end;
    std::uint8_t attr = focused ? (hot ? look.button_focused_hot : look.button_focused)
                                : (hot ? look.button_hot : look.button);
    context.window.PutInterior(context.console, column + static_cast<int>(i), row,
                               {static_cast<std::uint8_t>(caption.text[i]), attr});
  }
  int width = static_cast<int>(caption.text.size());
  auto shadow = [&](int x, int y, std::uint8_t ch) {
    // The mask keeps the background bits, so 0x1F becomes 0x10. Drawing again over an old shadow
    // therefore gives the same colours.
    std::uint8_t background = context.window.InteriorCell(context.console, x, y).attr & 0x70;
    context.window.PutInterior(context.console, x, y, {ch, background});
  };
  shadow(column + width, row, kShadowRight);
  for (int x = column + 1; x <= column + width; ++x) shadow(x, row + 1, kShadowBelow);
}

Button::Button(int column, int row, std::string_view caption, int action)
    : column_(column), row_(row), caption_(ParseCaption(caption)), action_(action) {}

void Button::Draw(ItemContext& context, bool focused) { DrawButtonFace(context, column_, row_, caption_, focused); }

Claim Button::Press() const {
  return Claim{action_, action_ != action::kEscaped && action_ != action::kHelp};
}

std::optional<Claim> Button::OfferKey(ItemContext&, int code, bool focused) {
  if (focused && code == key::kEnter) return Claim{action_};
  // Zero means no hot key is set, so an event with code 0 must not press the button.
  if (hot_key_ != 0 && code == hot_key_) return Press();
  return std::nullopt;
}

std::optional<Claim> Button::OfferClick(int column, int row) {
  // The shadow takes no clicks: four characters at column 5 answer to columns 5 to 8.
  if (row != row_ || column < column_ || column >= column_ + static_cast<int>(caption_.text.size()))
    return std::nullopt;
  return Press();
}

}  // namespace tot
