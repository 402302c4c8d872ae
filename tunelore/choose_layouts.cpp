#include "tunelore/choose_layouts.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "tunelore/choose_layouts.h"
#include "renegade/layout_detection.h"
#include "tunelore/color_write.h"
#include "tunelore/extended_file.h"
#include "tunelore/io_check.h"

namespace tunelore {

using renegade::DetectLayoutsFromHead;
using renegade::ExtendedLayout;
using renegade::LayoutVerdict;
using renegade::Lines;
using renegade::RecordLayouts;

namespace {

// tunelore's windows are 79 columns wide.
constexpr std::size_t kMessageWidth = 79;

// The text in lines of at most width characters, broken at blanks; a word longer than a
// line stands alone on its line.
std::vector<std::string> WrappedLines(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::optional<std::uint64_t> FileSize(Program& program, const Text& path) {
  auto opened = program.dos.Open(path.view());
  if (!opened) return std::nullopt;
  auto size = opened->Size();
  CheckIo(size.error(), "sizing", path);
  CheckIo(opened->Close(), "closing", path);
  return *size;
}

}  // namespace

namespace {

// The verdict on the listing and EXTENDED.DAT, or none when one of them cannot be opened. The
// listing is read a block at a time, so a listing of any length takes little memory.
std::optional<renegade::LayoutVerdict> VerdictOn(Program& program, const Text& listing_path, const Text& extended_path) {
  auto listing = program.dos.Open(listing_path.view());
  if (!listing) return std::nullopt;
  auto extended_size = FileSize(program, extended_path);
  if (!extended_size) return std::nullopt;
  auto size = listing->Size();
  CheckIo(size.error(), "sizing", listing_path);

  // Whole records of either layout: 148 * 146 bytes.
  constexpr std::size_t kBlockBytes = 148 * 146 * 4;
  std::vector<std::uint8_t> block(kBlockBytes);
  auto read = listing->ReadAt(0, block);
  CheckIo(read.error(), "reading", listing_path);
  renegade::LayoutVerdict verdict = renegade::DetectLayoutsFromHead(std::span(block).first(*read), *size, *extended_size,
                                                program.extended_lines_setting);
  if (verdict.layouts) {
    const std::size_t record_size = renegade::ListingRecordSize(verdict.layouts->listing);
    for (std::uint64_t offset = 0; offset < *size && verdict.problem.empty(); offset += kBlockBytes) {
      if (offset > 0) {
        read = listing->ReadAt(offset, block);
        CheckIo(read.error(), "reading", listing_path);
      }
      if (*read == 0) break;
      verdict.problem = renegade::PointerOutside(std::span(block).first(*read), offset / record_size,
                                       *verdict.layouts, *extended_size);
      if (*read < kBlockBytes) break;
    }
    if (!verdict.problem.empty()) verdict.layouts.reset();
  }
  CheckIo(listing->Close(), "closing", listing_path);
  return verdict;
}

[[noreturn]] void StopUnclear(Program& program, const Text& heading, const std::string& problem) {
  // What was seen goes on lines of its own, broken between words, so that long paths
  // cannot cut it off and the sysop can read the figures whole.
  ColorWriteLn(program.console, heading);
  // Written as it is, not as markup: it may quote the setting's value, carets and all.
  program.console.SetTextColor(4);
  for (const std::string& line : WrappedLines(problem + ".", kMessageWidth)) program.console.WriteLn(line);
  ColorWriteLn(program.console, "^04Nothing has been changed.");
  ColorWriteLn(program.console, Text("^12") + renegade::kExtendedLinesSetting + "^04=4 or 9 sets the EXTENDED.DAT layout.");
  throw Stop{kOrderlyStopCode};
}

// The listing's verdict, or the stop; none when a file cannot be opened.
std::optional<renegade::LayoutVerdict> ClearVerdict(Program& program) {
  const Text listing_path = program.config.DataPath() + program.listing_name;
  const Text extended_path = ExtendedPath(program);
  std::optional<renegade::LayoutVerdict> verdict = VerdictOn(program, listing_path, extended_path);
  if (verdict && !verdict->layouts) {
    StopUnclear(program, "^12Error!^04  The record layout of ^12" + listing_path + "^04 and ^12" + extended_path +
                             "^04 is not clear:",
                verdict->problem);
  }
  return verdict;
}

void UseLayouts(Program& program, const renegade::RecordLayouts& layouts) {
  program.dir_record = renegade::DirRecord(layouts.listing);
  program.extended_record = renegade::ExtendedRecord(layouts.extended);
}

}  // namespace

void ChooseLayouts(Program& program) {
  if (auto verdict = ClearVerdict(program)) UseLayouts(program, *verdict->layouts);
}

void ChooseSharedLayouts(Program& program, const std::vector<Text>& listing_names) {
  struct Say {
    Text listing_name;
    renegade::LayoutVerdict verdict;
  };
  std::optional<Say> first;  // the first listing that has a say
  for (const Text& name : listing_names) {
    program.listing_name = name;
    auto verdict = ClearVerdict(program);
    if (!verdict) continue;
    UseLayouts(program, *verdict->layouts);
    if (verdict->listing_empty) continue;
    if (!first) {
      first = Say{name, *verdict};
      continue;
    }
    const renegade::ExtendedLayout had = first->verdict.layouts->extended;
    const renegade::ExtendedLayout has = verdict->layouts->extended;
    if (had == has) continue;
    StopUnclear(program, "^12Error!^04  The listings disagree on the layout of ^12" + ExtendedPath(program) + "^04:",
                first->listing_name.str() + " goes with " + Lines(had) + ", " + first->verdict.extended_reason +
                    ", and " + name.str() + " with " + Lines(has) + ", " + verdict->extended_reason);
  }
}

}  // namespace tunelore

