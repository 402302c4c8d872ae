/*
 * Builds the form's message windows line by line and shows each until it is closed. ShowHelp picks
 * its text by item identifier, while the windows about missing and short files are filled from
 * what the caller found. The lines carry their own blanks at the sides as margins.
 */
#include "setup/help_windows.h"

#include <string>

#include "settings/config_file.h"
#include "setup/setup_form.h"
#include "tot/message_window.h"

namespace setup {

namespace {

// The name part of a field's help line, by identifier; empty for anything else.
std::string_view HelpName(int item_id) {
  switch (item_id) {
    case 1: return " PKUNZIP.EXE ";
    case 2: return " ARJ.EXE ";
    case 3: return " LHARC.EXE ";
    case 4: return " Renegade data files ";
    default: return {};
  }
}

// A missing file's line fits the screen: a long path keeps its end, which names the file.
// A long path loses its start, never its file name.
std::string MissingLine(const MissingFile& file) {
  // The room covers path and reason together, without the blank on each side. A path of 80
  // characters with no reason keeps its last 67 behind "...", 70 in all; a reason taking 20 would
  // leave it 47.
  constexpr std::size_t kRoom = 70;
  const std::string why = file.why.empty() ? "" : " (" + file.why + ")";
  std::string path = file.path;
  if (path.size() + why.size() > kRoom) path = "..." + path.substr(path.size() - (kRoom - why.size() - 3));
  return " " + path + why + " ";
}

// The help button's identifier, 6, lies outside the range of the others, so it is named
// separately.
bool IsButton(int item_id) { return item_id == kHelpId || (item_id >= 101 && item_id <= 104); }

}  // namespace

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to its source file.
const std::array<std::string_view, 8> kAboutLines = {
    "",
    "           Tunelore v1.0 for Renegade          ",
    "   Writes MOD song details into file listings  ",
    "   This setup tells it where its tools live    ",
    "                                               ",
    " Note:  Enter blank values for archive types   ",
    "        you do not support.                    ",
    "",
};

void ShowHelp(tot::Toolkit& toolkit, int item_id) {
  tot::MessageWindow help(" Help ");
  help.AddLine("");
  if (IsButton(item_id)) {
    help.AddLine(" Press enter to select the button, ");
    help.AddLine(" or TAB to change fields. ");
  } else {
    // The form only has fields 1 to 4 besides its buttons.
    help.AddLine(" Enter the path where your ");
    // The name brings its own blanks, giving " PKUNZIP.EXE can be found. " for field 1.
    help.AddLine(std::string(HelpName(item_id)) + "can be found. ");
  }
  help.AddLine("");
  help.Show(toolkit);
}

void ShowAbout(tot::Toolkit& toolkit) {
  tot::MessageWindow about("");
  about.window().SetColors(0x5D, 0x5F, 0x50, 0x5A);
  for (std::string_view line : kAboutLines) about.AddLine(line);
  about.Show(toolkit);
}

void ShowMissingFiles(tot::Toolkit& toolkit, const std::vector<MissingFile>& missing) {
  // RunSetup calls this after a save without looking at the list, so an empty one must open no
  // window.
  if (missing.empty()) return;
  tot::MessageWindow window(" Not found ");
  window.AddLine("");
  window.AddLine(" Saved.  tunelore will not find: ");
  for (const MissingFile& file : missing) window.AddLine(MissingLine(file));
  window.AddLine("");
  window.Show(toolkit);
}

// The promise about OK and Cancel rests on RunSetup, which writes the record only when the form
// finishes and just closes the file when it is escaped.
void ShowCutShort(tot::Toolkit& toolkit, std::uint64_t size) {
  tot::MessageWindow window(" Cut short ");
  window.AddLine("");
  window.AddLine(" " + settings::CutShort(size) + ". ");
  window.AddLine(" The form shows the paths it still holds and the defaults for ");
  window.AddLine(" the others: OK or F10 writes them as a whole record, Cancel ");
  window.AddLine(" or Esc leaves the file as it is. ");
  window.AddLine("");
  window.Show(toolkit);
}

}  // namespace setup
