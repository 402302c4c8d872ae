#pragma once
// The line a program leaves in its log when an end signal (INT, TERM, HUP, QUIT) ends it. The
// handler can only use fixed bytes and single system calls: the text is made ready here, and
// the handler adds the time and the signal's name and appends it with one write.

#include <string_view>

namespace host {

// From now on an end signal appends "YYYY-MM-DD HH:MM:SS " + text + the signal's name + "\n"
// to fd (a file opened for appending). Local time is the zone's offset now. Text beyond 400
// bytes is cut.
void ArmEndNote(int fd, std::string_view text);
void DisarmEndNote();
// For the end signals' handler: async-signal-safe; nothing when no note is armed.
void WriteEndNote(int signal_number);

}  // namespace host
