#include "common/byte_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ByteEscape, TwoCapitalHexDigitsAfterBackslashX) {
  std::string out = "a";
  for (unsigned char byte : {0x00, 0x09, 0x1B, 0x20, 0x7F, 0x9B, 0xFF}) common::AppendByteEscape(out, byte);
  EXPECT_EQ(out, "a\\x00\\x09\\x1B\\x20\\x7F\\x9B\\xFF");
}

}  // namespace
