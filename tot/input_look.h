#pragma once
// The look of input items: the fill character a text field takes when it is created, and the
// colours looked up every time an item is drawn.

#include <cstdint>

namespace tot {

struct InputLook {
  std::uint8_t field_fill = 0xB0;
  std::uint8_t label = 0x1E;
  std::uint8_t label_hot = 0x1E;
  std::uint8_t label_focused = 0x1F;
  std::uint8_t label_focused_hot = 0x1F;
  std::uint8_t field = 0x3B;
  std::uint8_t field_focused = 0x3F;
  std::uint8_t button = 0x20;
  std::uint8_t button_hot = 0x2E;
  std::uint8_t button_focused = 0x2F;
  std::uint8_t button_focused_hot = 0x2E;

  void SetLabelColors(std::uint8_t normal, std::uint8_t hot, std::uint8_t focused, std::uint8_t focused_hot) {
    label = normal;
    label_hot = hot;
    label_focused = focused;
    label_focused_hot = focused_hot;
  }
  // A text field's colours: without and with the focus (the toolkit's four values come down to
  // these two for a field that is never switched off).
  void SetFieldColors(std::uint8_t normal, std::uint8_t focused) {
    field = normal;
    field_focused = focused;
  }
};

}  // namespace tot
