#pragma once
// The toolkit's screen object: the whole visible console.

#include <cstdint>

#include "crt/console.h"

namespace tot {

class Screen {
 public:
  explicit Screen(crt::Console& console) : console_(console) {}

  crt::Console& console() { return console_; }
  // Every cell of the screen gets the character in the attribute.
  void Fill(std::uint8_t attr, std::uint8_t ch);
  // The text window becomes the whole screen.
  void ResetWindow();
  // Hands the screen back to plain console output: a normal cursor, everything drawn.
  void Release();

 private:
  crt::Console& console_;
};

}  // namespace tot
