#pragma once
// The run of setup: open or create TUNELORE.CFG, build the form and show the about box once,
// then load the four texts into the fields and run the form until OK (save, and say which
// files tunelore will not find) or Cancel; at the end clear the screen in the colours found
// at the start.

#include "settings/config_file.h"
#include "setup/setup_form.h"
#include "tot/toolkit.h"

namespace setup {

// Returns the exit code of a normal end (0); input/output failures throw dos::IoFailure with
// the form left on screen.
int RunSetup(tot::Toolkit& toolkit, dos::Dos& dos);

// The record's texts, each given its final backslash, into the fields.
void LoadFields(common::ConfigRecord& record, SetupForm& setup_form);
// The fields' texts, with their final backslash, into the record and over record 0 of the file.
void SaveFields(settings::ConfigFile& config, SetupForm& setup_form);

}  // namespace setup
