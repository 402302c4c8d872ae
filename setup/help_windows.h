#pragma once
// The message windows over the form: the help for the focused item, the about box, what a
// save did not find, and a TUNELORE.CFG cut short.

#include <array>
#include <cstdint>
#include <string_view>

#include "setup/path_check.h"
#include "tot/toolkit.h"

namespace setup {

// The about box's eight lines; lines 2 to 7 are 47 characters each.
extern const std::array<std::string_view, 8> kAboutLines;

// The form's help hook: help for the item with this identifier, until the user closes it.
void ShowHelp(tot::Toolkit& toolkit, int item_id);
// The about box, until the user closes it.
void ShowAbout(tot::Toolkit& toolkit);
// After a save, the files tunelore will not find, until the user closes it; nothing when
// every file is there.
void ShowMissingFiles(tot::Toolkit& toolkit, const std::vector<MissingFile>& missing);
// Before the form, when TUNELORE.CFG holds less than its record: what the form then shows and
// what OK and Cancel do with it, until the user closes it.
void ShowCutShort(tot::Toolkit& toolkit, std::uint64_t size);

}  // namespace setup
