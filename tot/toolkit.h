#pragma once
// The toolkit as a program holds it: the console it draws on, the keys it reads, the screen
// object, and the look of input items with its defaults.

#include "crt/console.h"
#include "tot/input_look.h"
#include "tot/key_source.h"
#include "tot/screen.h"

namespace tot {

struct Toolkit {
  Toolkit(crt::Console& console, KeySource& keys) : console(console), keys(keys), screen(console) {}

  crt::Console& console;
  KeySource& keys;
  Screen screen;
  InputLook look;
};

}  // namespace tot
