/*
 * Creates the items of the entry form, joins them to a tot::Form and paints the first picture. The
 * constructor gives the items their places, keys, labels and hints; BuildForm then adds them to
 * the form and draws from back to front: pattern, window, about box. Field ties each configuration
 * text to its text field, so that callers can loop over the texts without knowing the fields. The
 * identifiers set here come back through the help hook, which passes them to ShowHelp.
 */
#include "setup/setup_form.h"

#include "setup/help_windows.h"
#include "tot/actions.h"
#include "tot/key_source.h"

namespace setup {

namespace {

constexpr int kFieldColumn = 23;
constexpr int kFieldWidth = 30;
// The hints go on the window's bottom interior row, where the longest one fits whole; the
// toolkit writes them there when an item takes the focus and blanks them when it leaves.
constexpr int kHintColumn = 6;
constexpr int kHintRow = 14;

constexpr std::uint8_t kScreenPattern = 0xB0;
constexpr std::uint8_t kScreenAttr = 0x0F;

void SetUpButton(tot::Button& button, int id, int hot_key, const char* hint) {
  button.SetId(id);
  button.SetHotKey(hot_key);
  button.SetHint(kHintColumn, kHintRow, hint);
}

void SetUpField(tot::TextField& field, int id, const char* label, const char* hint) {
  field.SetId(id);
  field.SetCaseWhileEditing(true);
  field.SetLetterCase(tot::LetterCase::kCapitals);
  field.SetLabel(label);
  field.SetHint(kHintColumn, kHintRow, hint);
}

}  // namespace

// The tildes enclose the letter that goes with each button's Alt key below. Without them each
// caption is ten characters long, so columns 13, 25 and 37 leave two columns between captions. The
// fields take rows 4 to 6 and, after a free row, 8. Their fill character is read from the look
// here, so a later change to the look does not alter these arguments.
SetupForm::SetupForm(tot::Toolkit& toolkit)
    : help_key(tot::key::kF1, tot::action::kHelp),
      page_down_key(tot::key::kPgDn, 10),
      page_up_key(tot::key::kPgUp, 11),
      up_key(tot::key::kUp, tot::action::kPreviousItem),
      down_key(tot::key::kDown, tot::action::kNextItem),
      ok_button(13, 12, "    ~O~K    ", tot::action::kFinished),
      cancel_button(25, 12, "  ~C~ancel  ", tot::action::kEscaped),
      help_button(37, 12, "   ~H~elp   ", tot::action::kHelp),
      pkunzip_field(kFieldColumn, 4, kFieldWidth, toolkit.look.field_fill),
      arj_field(kFieldColumn, 5, kFieldWidth, toolkit.look.field_fill),
      lharc_field(kFieldColumn, 6, kFieldWidth, toolkit.look.field_fill),
      data_field(kFieldColumn, 8, kFieldWidth, toolkit.look.field_fill),
      form(toolkit) {
  SetUpButton(ok_button, kOkId, tot::key::kAltO, "Save input to database");
  SetUpButton(cancel_button, kCancelId, tot::key::kAltC, "Abort and go home");
  SetUpButton(help_button, kHelpId, tot::key::kAltH, "Seek further guidance from the machine!");
  SetUpField(pkunzip_field, 1, "PKUNZIP.EXE Path", "Directory including executable");
  SetUpField(arj_field, 2, "ARJ.EXE Path", "Directory including executable");
  SetUpField(lharc_field, 3, "LHARC.EXE Path", "Directory including executable");
  SetUpField(data_field, 4, "RG Data Path", "Enter path where *.DIR files reside");
}

// The switch has no default, so a compiler can warn when a new ConfigText is not handled. The data
// path leaves by break to share the final return, which also gives every other value a field.
tot::TextField& SetupForm::Field(common::ConfigText which) {
  switch (which) {
    case common::ConfigText::kPkunzipPath: return pkunzip_field;
    case common::ConfigText::kArjPath: return arj_field;
    case common::ConfigText::kLharcPath: return lharc_field;
    case common::ConfigText::kDataPath: break;
  }
  return data_field;
}

std::unique_ptr<SetupForm> BuildForm(tot::Toolkit& toolkit, bool& about_pending) {
  // The form refers to its sibling items, so they must not move: on the heap they keep their
  // addresses when the pointer is returned.
  auto setup_form = std::make_unique<SetupForm>(toolkit);
  toolkit.screen.Fill(kScreenAttr, kScreenPattern);
  tot::Form& form = setup_form->form;
  form.window().SetColors(0x19, 0x1B, 0x1F, 0x13);
  for (tot::Item* item : std::initializer_list<tot::Item*>{
           &setup_form->control_keys, &setup_form->help_key, &setup_form->page_down_key,
           &setup_form->page_up_key, &setup_form->up_key, &setup_form->down_key,
           &setup_form->pkunzip_field, &setup_form->arj_field, &setup_form->lharc_field,
           &setup_form->data_field, &setup_form->ok_button, &setup_form->cancel_button,
           &setup_form->help_button})
    form.Add(*item);
  // The hook keeps a reference to the toolkit, which must therefore outlive the form.
  form.SetHelpHook([&toolkit](int id) { ShowHelp(toolkit, id); });
  form.DrawWindow();
  if (about_pending) {
    ShowAbout(toolkit);
    // The flag belongs to the caller, so a later call with the same flag skips the box.
    about_pending = false;
  }
  return setup_form;
}

void SetFormColors(tot::InputLook& look) {
  look.SetLabelColors(0x1E, 0x1E, 0x1F, 0x1F);
  look.SetFieldColors(0x3B, 0x3F);
}

}  // namespace setup
