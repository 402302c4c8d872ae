#pragma once
// The key sequences the terminal database gives for a terminal type.

#include <string>
#include <vector>

#include "crt/key_decoder.h"

namespace crt {

// The sequences of the named terminal type (normally $TERM) for the keys the toolkit knows;
// empty when the type is unknown. Only sequences that start with ESC are kept: single bytes
// (Backspace as ^H or DEL) are decoded the same for every terminal.
std::vector<KeySequence> TerminfoSequences(const std::string& terminal_type);

}  // namespace crt
