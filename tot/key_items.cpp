/*
 * Maps four control keys to form actions whether or not the item has the focus, and leaves other
 * codes unclaimed.
 */
#include "tot/key_items.h"

#include "tot/actions.h"
#include "tot/key_source.h"

namespace tot {

std::optional<Claim> ControlKeysItem::OfferKey(ItemContext&, int code, bool) {
  switch (code) {
    case key::kF10: return Claim{action::kFinished};
    case key::kTab: return Claim{action::kNextItem};
    case key::kShiftTab: return Claim{action::kPreviousItem};
    case key::kEsc: return Claim{action::kEscaped};
    default: return std::nullopt;
  }
}

}  // namespace tot
