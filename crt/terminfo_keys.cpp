#include "crt/terminfo_keys.h"

#include <term.h>
#include <unistd.h>

namespace crt {

namespace {

struct Capability {
  const char* name;
  int code;
};

constexpr Capability kCapabilities[] = {
    {"kf1", key::kF1},     {"kf10", key::kF10},   {"khome", key::kHome}, {"kend", key::kEnd},
    {"kpp", key::kPgUp},   {"knp", key::kPgDn},   {"kich1", key::kInsert}, {"kdch1", key::kDel},
    {"kcuu1", key::kUp},   {"kcud1", key::kDown}, {"kcub1", key::kLeft}, {"kcuf1", key::kRight},
    {"kcbt", key::kShiftTab},
    // xterm numbers Ctrl+F5 as F29 (Ctrl adds 24 to the function key's number).
    {"kf29", key::kCtrlF5},
};

}  // namespace

std::vector<KeySequence> TerminfoSequences(const std::string& terminal_type) {
  std::vector<KeySequence> sequences;
  if (terminal_type.empty()) return sequences;
  int status = 0;
  TERMINAL* previous = cur_term;
  // Reads the database entry only; nothing is sent to the terminal.
  if (setupterm(terminal_type.c_str(), STDOUT_FILENO, &status) != 0) return sequences;
  for (const Capability& capability : kCapabilities) {
    char* value = tigetstr(capability.name);
    if (value == nullptr || value == reinterpret_cast<char*>(-1) || value[0] != '\x1b') continue;
    sequences.push_back({value, capability.code});
  }
  del_curterm(set_curterm(previous));
  return sequences;
}

}  // namespace crt
