#pragma once
// The one way a byte that must not be shown as it is (a control code, a blank that would split
// a field, a byte that is no UTF-8) is written into a message, a log or a listing: \xNN.

#include <string>

namespace common {

// Appends \x and the byte's two hexadecimal digits, in capitals: 0x1B gives \x1B.
void AppendByteEscape(std::string& out, unsigned char byte);

}  // namespace common
