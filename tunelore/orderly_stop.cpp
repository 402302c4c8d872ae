#include "tunelore/orderly_stop.h"

#include "common/ascii_case.h"
#include "tunelore/color_write.h"

namespace tunelore {

std::string RefusedOpenLine(dos::Dos& dos, std::string_view path) {
  using Kind = dos::Dos::Refusal::Kind;
  dos::Dos::Refusal refusal = dos.WhyRefused(path);
  if (refusal.kind == Kind::kNone) return {};
  refusal.text[0] = common::AsciiUpper(refusal.text[0]);
  switch (refusal.kind) {
    case Kind::kNoFile:
      return refusal.text + ": tunelore needs a file of that name.";
    case Kind::kNotOwn:
      return refusal.text + std::string(kNotOwnAdvice);
    default:
      return refusal.text + ": tunelore opens every file for reading and writing.";
  }
}

std::string IoFailureLine(dos::Dos& dos, const dos::IoFailure& failure) {
  std::string line;
  if (failure.error == dos::DosError::kDiskWrite) {
    line = dos.WhyWriteFailed(failure.file);
    if (!line.empty()) line += ".";
  } else if (failure.error == dos::DosError::kAccessDenied) {
    return RefusedOpenLine(dos, failure.file);
  }
  if (!line.empty()) line[0] = common::AsciiUpper(line[0]);
  return line;
}

void StopAfterMessage(std::string reason) { throw Stop{kOrderlyStopCode, std::move(reason)}; }

void StopWithOwnMessage(crt::Console& console, bool plain_output, std::string_view message) {
  WriteMessage(console, message, plain_output);
  StopAfterMessage(PlainText(message));
}

void StopWithOwnMessage(Program& program, std::string_view message) {
  StopWithOwnMessage(program.console, program.settings.plain_output, message);
}

void StopOrderly(Program& program, const Text& message, std::string_view refused_path) {
  ColorWriteLn(program.console, message);
  std::string reason = PlainText(message.view());
  while (!reason.empty() && reason.back() == ' ') reason.pop_back();
  if (!refused_path.empty()) {
    if (const std::string line = RefusedOpenLine(program.dos, refused_path); !line.empty()) {
      // The screen keeps the one message; a log or a cron mail gets the reason.
      if (program.settings.plain_output) program.console.WriteLn(line);
      reason += " " + line;
    }
  }
  StopAfterMessage(std::move(reason));
}

}  // namespace tunelore
