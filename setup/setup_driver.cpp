/*
 * Runs the form over one open configuration file. Texts go from the record into the fields before
 * each run of the form, and back into the record and the file when it finishes. The file stays
 * open from before the form is built until the loop ends, and the screen is cleared last.
 */
#include "setup/setup_driver.h"

#include "dos/dos_path.h"
#include "setup/help_windows.h"
#include "setup/path_check.h"
#include "setup/stored_path.h"
#include "tot/actions.h"

namespace setup {

namespace {
constexpr std::uint8_t kFieldFill = 0xB2;
}  // namespace

// The backslash is added in the record first, so record and fields hold the same text even if
// nothing is edited.
void LoadFields(common::ConfigRecord& record, SetupForm& setup_form) {
  for (common::ConfigText which : common::kConfigTexts) {
    common::Text text = record.Get(which);
    dos::AddBackslash(text);
    record.Set(which, text);
  }
  for (common::ConfigText which : common::kConfigTexts) setup_form.Field(which).SetText(record.Get(which).view());
}

void SaveFields(settings::ConfigFile& config, SetupForm& setup_form) {
  for (common::ConfigText which : common::kConfigTexts) config.record.Set(which, StoredPath(setup_form.Field(which).text()));
  settings::WriteConfigRecord(config);
}

int RunSetup(tot::Toolkit& toolkit, dos::Dos& dos) {
  settings::ConfigFile config = settings::OpenConfigFile(dos);
  // A text field takes the fill character that is current when it is created.
  toolkit.look.field_fill = kFieldFill;
  bool about_pending = true;
  std::unique_ptr<SetupForm> setup_form = BuildForm(toolkit, about_pending);
  SetFormColors(toolkit.look);
  // A file cut short is offered whole: the form shows what it still holds, and OK writes it.
  if (config.cut_short) ShowCutShort(toolkit, *config.cut_short);

  std::uint8_t form_result;
  do {
    LoadFields(config.record, *setup_form);
    form_result = setup_form->form.Run();
    if (form_result == tot::action::kFinished) {
      SaveFields(config, *setup_form);
      // Must follow SaveFields, which puts the typed paths into the record checked here.
      ShowMissingFiles(toolkit, MissingFiles(dos, config.record));
    }
  } while (form_result != tot::action::kFinished && form_result != tot::action::kEscaped);
  settings::CloseConfigFile(config);

  toolkit.screen.ResetWindow();
  toolkit.screen.Release();
  crt::Console& console = toolkit.console;
  // The starting colours are set before the clear, which fills the window with the current
  // attribute.
  console.set_text_attr(console.start_attr());
  console.ClearWindow();
  console.Flush();
  return 0;
}

}  // namespace setup
