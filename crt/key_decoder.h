#pragma once
// Turns the bytes a terminal sends into key codes: a pure function over a byte buffer, so the
// terminal reader and the tests share it. Reads the control sequences of xterm and tmux, the
// Linux console, rxvt and screen (CSI and SS3 with xterm's modifier parameter, rxvt's $ ^ @
// endings, ESC before a sequence as Alt), the terminal database's sequences from a table,
// xterm's SGR mouse reports, ESC followed by a letter as Alt+letter, and UTF-8 characters as
// CP437 bytes. A sequence it does not know is taken whole and gives no key.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "crt/key_codes.h"

namespace crt {

struct KeySequence {
  std::string bytes;
  int code = 0;
};

class SequenceTable {
 public:
  SequenceTable() = default;
  explicit SequenceTable(std::vector<KeySequence> sequences);
  void Add(std::string_view bytes, int code);

  enum class Match { kNone, kPrefix, kExact };
  struct Lookup {
    Match match = Match::kNone;
    int code = 0;
    std::size_t length = 0;
  };
  // The longest table sequence that starts the bytes, else whether the bytes start a sequence.
  Lookup Find(std::string_view bytes) const;

 private:
  std::vector<KeySequence> sequences_;
};

enum class DecodeStatus {
  kKey,       // event holds the key; length bytes were used
  kNeedMore,  // the bytes may be the start of a longer sequence: wait for more or decide
  kIgnored,   // length bytes mean nothing to the toolkit (a mouse release, an unknown key)
};

struct Decoded {
  DecodeStatus status = DecodeStatus::kIgnored;
  std::size_t length = 0;
  KeyEvent event;
};

// Decodes the first key of bytes (never empty). With final set, no more bytes are coming
// soon (the ESC wait is over), so an unfinished start is decided: a lone ESC is Esc, ESC and
// a letter Alt+letter, a cut-off UTF-8 character refused, anything else dropped.
Decoded DecodeKey(std::string_view bytes, const SequenceTable& table, bool final);

}  // namespace crt
