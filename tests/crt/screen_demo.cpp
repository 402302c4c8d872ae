// Draws a known screen through the host console and exits, for the test that reads a real
// terminal back. "stream" writes a few lines without taking the screen; "screen" draws the
// status line and a work window the way the directory processor does; "hold FILE" draws the
// same, writes its process id to FILE and waits a minute for a signal.

#include <unistd.h>

#include <fstream>
#include <string_view>

#include "crt/host_console.h"
#include "host/clock.h"

namespace {

void WriteStream(crt::Console& console) {
  console.SetTextColor(9);
  console.WriteLn("Usage line");
  console.SetTextColor(12);
  console.Write("Second ");
  console.SetTextColor(11);
  console.WriteLn("line");
}

void DrawScreen(crt::Console& console) {
  console.SetWindow(1, 1, 79, 25);
  console.ClearWindow();
  console.SetTextBackground(1);
  console.SetWindow(1, 1, 79, 1);
  console.ClearWindow();
  console.SetTextColor(15);
  console.Write(" Now processing");
  console.SetTextColor(11);
  console.Write(" SONG.MOD");
  console.SetWindow(1, 2, 79, 24);
  console.SetTextBackground(0);
  console.SetTextColor(7);
  console.WriteLn("Plain grey");
  console.SetTextColor(188);  // light red, blinking
  console.WriteLn("Blinking red");
  console.SetTextColor(14);
  console.WriteLn(std::string_view("\x01\x03\xB0\xDB\x7F\xE1", 6));
  console.SetTextColor(2);
  console.SetTextBackground(6);
  console.Write("Green on brown");
  console.Pause(10);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "screen";
  host::HostClock clock;
  auto terminal = crt::HostConsole::Open(clock);
  if (mode == "stream") {
    WriteStream(terminal->console());
    return 0;
  }
  DrawScreen(terminal->console());
  if (mode == "hold" && argc > 2) {
    std::ofstream(argv[2]) << ::getpid() << '\n';
    terminal->console().Pause(60000);
  }
  return 0;
}
