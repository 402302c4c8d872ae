/*
 * Finds the words for a failed open or write and ends the run with them. The stopping functions
 * put their message on the console first and then throw through StopAfterMessage, so the reason
 * they hand on has already been shown. RefusedOpenLine serves two ways out: StopOrderly adds its
 * line to the message, and IoFailureLine returns it for a denied access or a missing path.
 */
#include "tunelore/orderly_stop.h"

#include "common/ascii_case.h"
#include "tunelore/color_write.h"

namespace tunelore {

std::string RefusedOpenLine(dos::Dos& dos, std::string_view path) {
  using Kind = dos::Dos::Refusal::Kind;
  dos::Dos::Refusal refusal = dos.WhyRefused(path);
  // With no refusal there is nothing to say, and the text is not touched.
  if (refusal.kind == Kind::kNone) return {};
  refusal.text[0] = common::AsciiUpper(refusal.text[0]);
  switch (refusal.kind) {
    case Kind::kNoFile:
      return refusal.text + ": tunelore needs a file of that name.";
    case Kind::kNotOwn:
      return refusal.text + std::string(kNotOwnAdvice);
    case Kind::kFolderClosed:
      return refusal.text + ": tunelore looks up its files' names there.";
    case Kind::kFolderNotWritable:
      return refusal.text + ": tunelore makes its files there.";
    default:
      return refusal.text + ": tunelore opens every file for reading and writing.";
  }
}

std::string IoFailureLine(dos::Dos& dos, const dos::IoFailure& failure) {
  // A line the failure brings along goes before anything the host could be asked.
  if (!failure.next_line.empty()) return failure.next_line;
  std::string line;
  if (failure.error == dos::DosError::kDiskWrite) {
    line = dos.WhyWriteFailed(failure.file);
    if (!line.empty()) line += ".";
  } else if (failure.error == dos::DosError::kAccessDenied || failure.error == dos::DosError::kPathNotFound) {
    // A file that is there and refused, or one that could not be made where it is missing.
    if (std::string refused = RefusedOpenLine(dos, failure.file); !refused.empty()) return refused;
    dos::Dos::Refusal not_made = dos.WhyNotMade(failure.file);
    if (not_made.kind == dos::Dos::Refusal::Kind::kNone) return {};
    not_made.text[0] = common::AsciiUpper(not_made.text[0]);
    return not_made.text + ": tunelore makes its files there.";
  }
  // Only a failed write can have filled the line; for every other error that gets here it is empty
  // and has no first letter to raise.
  if (!line.empty()) line[0] = common::AsciiUpper(line[0]);
  return line;
}

void WriteReasonLine(crt::Console& console, std::string_view line, bool plain_output) {
  if (plain_output) {
    console.WriteLn(std::string(line));
    return;
  }
  // Written as it is, not as markup: a host path may hold a caret.
  console.SetTextColor(7);
  for (const std::string& part : WrappedLines(line, kMessageWidth)) console.WriteLn(part);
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
  // Trailing blanks are dropped so that the reason ends cleanly and the space put before the
  // refusal line is the only one between the two.
  std::string reason = PlainText(message.view());
  while (!reason.empty() && reason.back() == ' ') reason.pop_back();
  if (!refused_path.empty()) {
    if (const std::string line = RefusedOpenLine(program.dos, refused_path); !line.empty()) {
      WriteReasonLine(program.console, line, program.settings.plain_output);
      reason += " " + line;
    }
  }
  StopAfterMessage(std::move(reason));
}

}  // namespace tunelore
