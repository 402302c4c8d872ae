#pragma once
// An orderly stop: its message on the screen, and the reason the run log's "stopped:" line
// gives. A file that is there but was refused gets a second line, in plain output and in the
// log: the host's reason and what to check.

#include <string>
#include <string_view>

#include "tunelore/program.h"

namespace tunelore {

// "The file exists but cannot be written by user tester (...): tunelore opens every file for
// reading and writing.", or "" when the file is missing (the message says all there is).
// What to do about a file the run will not write because it is not its own.
inline constexpr std::string_view kNotOwnAdvice =
    ": tunelore writes only files of its own, with one name and never through a link; put the file itself there, "
    "or remove its other names.";
std::string RefusedOpenLine(dos::Dos& dos, std::string_view path);

// The line after an input/output failure's report where the host tells more: a full disk or
// the file-size limit for a failed write, a refused file for a failed open or create; or "".
std::string IoFailureLine(dos::Dos& dos, const dos::IoFailure& failure);

// The reason line under a message: on a terminal in the work window's light grey, broken
// between words to fit its 79 columns; in plain output one line.
void WriteReasonLine(crt::Console& console, std::string_view line, bool plain_output);

// The one end of an orderly stop, once its message is on the screen: reason (the message as
// plain text) goes into the run log's "stopped:" line, and main ends the program with exit
// code 1.
[[noreturn]] void StopAfterMessage(std::string reason);

// Shows a message of this program's own, broken between words on a terminal (WriteMessage),
// and stops the run.
[[noreturn]] void StopWithOwnMessage(crt::Console& console, bool plain_output, std::string_view message);
[[noreturn]] void StopWithOwnMessage(Program& program, std::string_view message);

// Shows message (markup) and stops the run. refused_path names the file whose open failed,
// for the second line.
[[noreturn]] void StopOrderly(Program& program, const Text& message, std::string_view refused_path = {});

}  // namespace tunelore
