#pragma once
// The entry form: four text fields for the directory texts of TUNELORE.CFG and the OK, Cancel
// and Help buttons, with the keys the form answers, on a patterned screen.

#include <memory>

#include "common/config_record.h"
#include "tot/button.h"
#include "tot/form.h"
#include "tot/key_items.h"
#include "tot/text_field.h"
#include "tot/toolkit.h"

namespace setup {

// Item identifiers, as the help hook gets them.
inline constexpr int kOkId = 103;
inline constexpr int kCancelId = 104;
inline constexpr int kHelpId = 6;

// SetupForm's items, created once and kept for the whole run; the form refers to them.
struct SetupForm {
  explicit SetupForm(tot::Toolkit& toolkit);
  SetupForm(const SetupForm&) = delete;
  SetupForm& operator=(const SetupForm&) = delete;

  tot::TextField& Field(common::ConfigText which);

  tot::HotKeyItem help_key, page_down_key, page_up_key, up_key, down_key;
  tot::Button ok_button, cancel_button, help_button;
  tot::TextField pkunzip_field, arj_field, lharc_field, data_field;
  tot::ControlKeysItem control_keys;
  tot::Form form;
};

// Builds SetupForm, paints the screen, draws the form's empty window and, while about_pending
// is set, shows the about box and clears it. Needs the look's fill character set first.
std::unique_ptr<SetupForm> BuildForm(tot::Toolkit& toolkit, bool& about_pending);
// The label and text-field colours of the input-item look.
void SetFormColors(tot::InputLook& look);

}  // namespace setup
