/*
 * Writes the usage text and the closing screen through ColorWriteLn, where a caret and two digits
 * set the colour of the text after them.
 */
#include "tunelore/screens.h"

#include "tunelore/color_write.h"

namespace tunelore {

void ShowUsage(crt::Console& console) {
  console.WriteLn();
  ColorWriteLn(console, "^03Format for^09 Tunelore^15 v1.0");
  console.WriteLn();
  ColorWriteLn(console, "^09TUNELORE.EXE^11 <.DIR file> <Process mode>");
  console.WriteLn();
  ColorWriteLn(console, "^09Where^11 <.DIR file>^09 is the name of the file directory .DIR file you");
  ColorWriteLn(console, "wish to process.  (With or without the .DIR extension.)");
  console.WriteLn();
  ColorWriteLn(console, "Where^11 <Process mode>^09 is an integer 1-4, controlling how the MOD files");
  ColorWriteLn(console, "will be processed.  See^15 TUNELORE.DOC^09 for more info.");
  console.WriteLn();
  // The last colour mark above is ^09, so 7 is set for whatever is written next.
  console.SetTextColor(7);
}

void Farewell(Program& program) {
  dos::CheckIo(program.dos.ChangeDir(program.paths.start_dir.view()), "changing to", program.paths.start_dir);
  // The walk leaves its window at rows 2 to 24; without this the clear would miss the status line
  // in row 1.
  program.console.SetWindow(1, 1, 79, 25);
  program.console.ClearWindow();
  program.console.WriteLn();
  ColorWriteLn(program.console, "^09Thank you for using^11 Tunelore^15 v1.0^09 by QUOR^01LINE^11 Software.");
  program.console.WriteLn();
  ColorWriteLn(program.console, "^03Back to DOS ...");
}

}  // namespace tunelore
