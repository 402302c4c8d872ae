#include <gtest/gtest.h>

#include <string>

#include "common/text_helpers.h"

namespace {

// The line an archiver or arj ended on: blanks behind it are dropped (which ones is the
// caller's), a line ends at LF or CR, and output of blanks alone has no last line.
TEST(LastLine, TheLastLineWithoutTheBlanksBehindIt) {
  struct Case {
    std::string output;
    const char* blanks;
    std::string line;
  };
  const Case cases[] = {
      {"", " \t\r\n", ""},
      {" \r\n\t\n", " \t\r\n", ""},
      {"one line", " \t\r\n", "one line"},
      {"first\r\nCRC error in SONG.MOD\r\n\r\n", " \t\r\n", "CRC error in SONG.MOD"},
      {"first\rsecond  \t", " \t\r\n", "second"},
      {"a\n  indented\n", " \t\r\n", "  indented"},
      // A form feed is a blank only where the caller says so.
      {"a\nlast\f\n", " \t\r\n", "last\f"},
      {"a\nlast\f\v\n", " \t\n\v\f\r", "last"},
      {"\f\v", " \t\n\v\f\r", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(common::LastLine(c.output, c.blanks), c.line) << c.output;
}

}  // namespace
