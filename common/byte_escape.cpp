/*
 * Looks up each half of the byte in a digit table, high half first.
 */
#include "common/byte_escape.h"

namespace common {

void AppendByteEscape(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

}  // namespace common
