#include "host/manual_clock.h"
#include "tunelore/color_write.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crt/console.h"
#include "crt/memory_display.h"

namespace {

struct Written {
  std::string text;                  // the characters left on row 1, from column 1
  std::vector<std::uint8_t> attrs;   // their attributes
  std::uint8_t final_attr;
};

Written WriteOnFreshConsole(std::uint8_t start_attr, const std::vector<std::string>& texts) {
  crt::MemoryDisplay display;
  host::ManualClock clock;
  crt::Console console(display, clock, start_attr);
  for (const auto& t : texts) tunelore::ColorWrite(console, common::Text(t));
  Written w{"", {}, console.text_attr()};
  for (int x = 1; x < console.WhereX(); ++x) {
    w.text += static_cast<char>(console.CellAt(x, 1).ch);
    w.attrs.push_back(console.CellAt(x, 1).attr);
  }
  return w;
}

struct MarkupCase {
  std::vector<std::string> texts;
  std::uint8_t start_attr;
  std::string shown;
  std::vector<std::uint8_t> attrs;
  std::uint8_t final_attr;
};

TEST(ColorWrite, AppliesCodesAndShowsTheRest) {
  const std::vector<MarkupCase> cases = {
      {{"^03Copying^11 X"}, 0x07, "Copying X", {3, 3, 3, 3, 3, 3, 3, 11, 11}, 11},
      // Text without codes keeps the colour the previous text left.
      {{"^12Error!^04  ", "no"}, 0x07, "Error!  no", {12, 12, 12, 12, 12, 12, 4, 4, 4, 4}, 4},
      // 10*17+18 = 188: light red with blink; the background stays.
      {{"^ABx"}, 0x17, "x", {0x9C}, 0x9C},
      {{"^16x"}, 0x07, "x", {0x80}, 0x80},
      {{"^16^07x"}, 0x10, "x", {0x17}, 0x17},
      // A caret from data is a colour code too: "^4" and "1" vanish and set 3 + 10*(52-48)... = 41 -> 9+blink.
      {{"a^41b"}, 0x07, "ab", {0x07, 0x89}, 0x89},
      {{""}, 0x07, "", {}, 0x07},
      // An incomplete code at the end sets nothing and writes nothing.
      {{"ab^1"}, 0x07, "ab", {0x07, 0x07}, 0x07},
      {{"ab^"}, 0x05, "ab", {0x05, 0x05}, 0x05},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texts.back());
    Written w = WriteOnFreshConsole(c.start_attr, c.texts);
    EXPECT_EQ(w.text, c.shown);
    EXPECT_EQ(w.attrs, c.attrs);
    EXPECT_EQ(w.final_attr, c.final_attr);
  }
}

TEST(ColorWrite, LineEndMovesToNextRow) {
  crt::MemoryDisplay display;
  host::ManualClock clock;
  crt::Console console(display, clock);
  tunelore::ColorWriteLn(console, "^09ab");
  tunelore::ColorWriteLn(console, "");
  EXPECT_EQ(console.WhereX(), 1);
  EXPECT_EQ(console.WhereY(), 3);
  EXPECT_EQ(console.CellAt(1, 1).ch, 'a');
  EXPECT_EQ(console.CellAt(1, 1).attr, 0x09);
}

}  // namespace
