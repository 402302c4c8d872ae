#pragma once
// Items that are never drawn and never take the focus: they turn keys into actions.

#include "tot/item.h"

namespace tot {

// One key, one action.
class HotKeyItem : public Item {
 public:
  HotKeyItem(int key_code, int action) : key_code_(key_code), action_(action) {}
  std::optional<Claim> OfferKey(ItemContext&, int code, bool) override {
    if (code != key_code_) return std::nullopt;
    return Claim{action_};
  }

 private:
  int key_code_;
  int action_;
};

// The form's control keys: F10 finishes, Tab and Shift+Tab move the focus, Esc escapes.
class ControlKeysItem : public Item {
 public:
  std::optional<Claim> OfferKey(ItemContext&, int code, bool) override;
};

}  // namespace tot
