#pragma once
// The help window for the focused item and the about box, both message windows over the form.

#include <array>
#include <string_view>

#include "tot/toolkit.h"

namespace setup {

// The about box's eight lines; lines 2 to 7 are 47 characters each.
extern const std::array<std::string_view, 8> kAboutLines;

// The form's help hook: help for the item with this identifier, until the user closes it.
void ShowHelp(tot::Toolkit& toolkit, int item_id);
// The about box, until the user closes it.
void ShowAbout(tot::Toolkit& toolkit);

}  // namespace setup
