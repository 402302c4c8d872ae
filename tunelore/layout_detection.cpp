/*
 * Works out which record layouts a listing and its EXTENDED.DAT use, from the listing's first
 * upload date, the file sizes, the sysop's setting and the pointers between the two files. The
 * checks on bytes yield a LayoutVerdict, which holds either layouts or a problem in words. The
 * code that opens the files turns a problem into an orderly stop, and otherwise puts records of
 * the chosen layouts into the program. That has to happen before records are read or written
 * through them.
 */
#include "tunelore/layout_detection.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "tunelore/color_write.h"
#include "tunelore/dir_record.h"
#include "tunelore/extended_file.h"
#include "tunelore/io_check.h"

namespace tunelore {

namespace {

// Records at the start of a listing that must look like records of the layout found.
constexpr std::uint64_t kRecordsLookedAt = 16;

std::string Num(std::uint64_t n) { return std::to_string(n); }

std::string Lines(ExtendedLayout layout) {
  return layout == ExtendedLayout::kNineLines ? "nine lines" : "four lines";
}

ListingLayout Other(ListingLayout layout) {
  return layout == ListingLayout::k146 ? ListingLayout::k148 : ListingLayout::k146;
}

ExtendedLayout Other(ExtendedLayout layout) {
  return layout == ExtendedLayout::kFourLines ? ExtendedLayout::kNineLines : ExtendedLayout::kFourLines;
}

// A size of 0 is whole for every record size, so an empty file never contradicts a layout.
bool Whole(std::uint64_t size, std::size_t record_size) { return size % record_size == 0; }

// Record index of the listing read in the layout; the caller knows that it is whole.
DirRecord RecordAt(std::span<const std::uint8_t> listing, ListingLayout layout, std::uint64_t index) {
  DirRecord record(layout);
  const auto from = listing.subspan(index * record.size(), record.size());
  std::copy(from.begin(), from.end(), record.bytes().begin());
  return record;
}

// The listing's layout from its first upload date, checked against its size and first records.
std::optional<ListingLayout> DetectListing(std::span<const std::uint8_t> head, std::uint64_t size,
                                           std::string& problem) {
  // head must hold at least 146 bytes, since record 0 is read from it before anything else is
  // known; DetectLayoutsFromHead leaves out shorter listings.
  const std::span<const std::uint8_t> listing = head;
  // Offset 120 lies inside the first record in both layouts.
  const std::uint8_t date_length = RecordAt(listing, ListingLayout::k146, 0).UploadDateLength();
  ListingLayout layout;
  if (date_length == UploadDateLength(ListingLayout::k146)) {
    layout = ListingLayout::k146;
  } else if (date_length == UploadDateLength(ListingLayout::k148)) {
    layout = ListingLayout::k148;
  } else {
    problem = "the listing's first upload date (the length byte at offset 120) has " + Num(date_length) +
              " characters, where 146-byte records have 8 and 148-byte records 10";
    return std::nullopt;
  }
  const std::size_t record_size = ListingRecordSize(layout);
  const std::size_t other_size = ListingRecordSize(Other(layout));
  // Only a size that fits the other layout and not this one is a contradiction. A listing of 1460
  // bytes whose first date has 10 characters is refused: it is ten records of 146 bytes, but not a
  // multiple of 148. A size that fits neither layout passes, and the bytes after the last whole
  // record are not looked at.
  if (!Whole(size, record_size) && Whole(size, other_size)) {
    problem = "the listing holds " + Num(size) + " bytes, whole records of " + Num(other_size) +
              " bytes and not of " + Num(record_size) + ", but its first upload date has " +
              Num(date_length) + " characters, as in " + Num(record_size) + "-byte records";
    return std::nullopt;
  }
  // The last bound keeps RecordAt inside head, which may be shorter than the listing. Ten records
  // of 146 bytes, all in head, give 10; a longer listing gives at most 16.
  const std::uint64_t looked_at = std::min({size / record_size, kRecordsLookedAt, listing.size() / record_size});
  for (std::uint64_t index = 0; index < looked_at; ++index) {
    const DirRecord record = RecordAt(listing, layout, index);
    // The length bytes as stored: the fields' accessors would cut them at their maximum.
    const auto bytes = record.bytes();
    std::string odd;
    // Byte 0 is the length of the file name, whose 12 characters fill bytes 1 to 12; the
    // description's length byte follows at 13.
    if (bytes[0] > 12) odd = "its file name has " + Num(bytes[0]) + " characters (at most 12)";
    else if (bytes[13] > 60) odd = "its description has " + Num(bytes[13]) + " characters (at most 60)";
    else if (record.UploadDateLength() != date_length)
      odd = "its upload date has " + Num(record.UploadDateLength()) + " characters, not " + Num(date_length);
    if (!odd.empty()) {
      problem = "listing record " + Num(index) + " read as a " + Num(record_size) +
                "-byte record does not look like one: " + odd;
      return std::nullopt;
    }
  }
  return layout;
}

// The match is exact, so a value such as "04" is no setting and becomes a problem in the caller.
std::optional<ExtendedLayout> ParseSetting(std::string_view setting) {
  if (setting == "4") return ExtendedLayout::kFourLines;
  if (setting == "9") return ExtendedLayout::kNineLines;
  return std::nullopt;
}

}  // namespace

// Returns the first bad pointer in words, or an empty string when there is none. records may be
// one block out of a listing; first_index is the number of its first record, so that the message
// counts from the start of the listing.
std::string PointerOutside(std::span<const std::uint8_t> records, std::uint64_t first_index,
                           const RecordLayouts& layouts, std::uint64_t extended_size) {
  // The division rounds down, so a partial record at the end cannot be pointed at: 1000 bytes in
  // records of 204 give a count of 4, and pointers 0 to 3 pass.
  const std::uint64_t count = extended_size / ExtendedRecordSize(layouts.extended);
  const std::uint64_t whole = records.size() / ListingRecordSize(layouts.listing);
  for (std::uint64_t index = 0; index < whole; ++index) {
    const std::int32_t pointer = RecordAt(records, layouts.listing, index).ExtendedPointer();
    // This test comes before the range test, so that an entry without an extended description
    // passes whatever the size of EXTENDED.DAT.
    if (pointer == kNoExtendedRecord) continue;
    if (pointer >= 0 && static_cast<std::uint64_t>(pointer) < count) continue;
    return "listing record " + Num(first_index + index) + " points at EXTENDED.DAT record " +
           std::to_string(pointer) + ", but EXTENDED.DAT (" + Num(extended_size) + " bytes) holds " +
           Num(count) + " records of " + Num(ExtendedRecordSize(layouts.extended)) + " bytes (" +
           Lines(layouts.extended) + ")";
  }
  return {};
}

// For a listing held whole in memory: the head check gets all of it, then every pointer is tested.
// A bad pointer takes the layouts away again, so layouts are set only while problem is empty.
LayoutVerdict DetectLayouts(std::span<const std::uint8_t> listing, std::uint64_t extended_size,
                            std::string_view setting) {
  LayoutVerdict verdict = DetectLayoutsFromHead(listing, listing.size(), extended_size, setting);
  if (!verdict.layouts) return verdict;
  verdict.problem = PointerOutside(listing, 0, *verdict.layouts, extended_size);
  if (!verdict.problem.empty()) verdict.layouts.reset();
  return verdict;
}

// Needs only the start of the listing, with its full size given apart, and does not test the
// pointers; that is left to the caller. The extended layout comes from the first source that
// decides: the setting, then 148-byte listing records, then the size of EXTENDED.DAT, then four
// lines by default.
LayoutVerdict DetectLayoutsFromHead(std::span<const std::uint8_t> head, std::uint64_t listing_size,
                                    std::uint64_t extended_size, std::string_view setting) {
  LayoutVerdict verdict;
  RecordLayouts layouts;

  // Less than one record of the smaller layout counts as empty. The listing then has no say, and
  // layouts.listing keeps its default.
  verdict.listing_empty = listing_size < ListingRecordSize(ListingLayout::k146);
  if (!verdict.listing_empty) {
    auto found = DetectListing(head, listing_size, verdict.problem);
    if (!found) return verdict;
    layouts.listing = *found;
  }

  const bool whole_four = Whole(extended_size, ExtendedRecordSize(ExtendedLayout::kFourLines));
  const bool whole_nine = Whole(extended_size, ExtendedRecordSize(ExtendedLayout::kNineLines));
  std::string but;  // what the choice rests on, for a contradiction
  // A setting outranks the listing and the file size, but the size check further down still
  // applies to it.
  if (!setting.empty()) {
    auto set = ParseSetting(setting);
    if (!set) {
      verdict.problem = std::string(kExtendedLinesSetting) + " is \"" + std::string(setting) + "\", where it may be 4 or 9";
      return verdict;
    }
    layouts.extended = *set;
    verdict.extended_reason = std::string("as ") + kExtendedLinesSetting + " sets them";
    but = std::string(kExtendedLinesSetting) + " says " + std::string(setting);
  } else if (!verdict.listing_empty && layouts.listing == ListingLayout::k148) {
    layouts.extended = ExtendedLayout::kNineLines;
    verdict.extended_reason = "as 148-byte listing records have them";
    // Used only if the size of EXTENDED.DAT speaks against nine lines.
    but = "148-byte listing records go with nine lines";
  } else if (whole_nine != whole_four) {
    // Exactly one layout divides the size here, so the size alone decides.
    layouts.extended = whole_nine ? ExtendedLayout::kNineLines : ExtendedLayout::kFourLines;
    verdict.extended_reason = "told by the file's size";
  } else {
    // Either both layouts divide the size, as with an empty EXTENDED.DAT, or neither does.
    layouts.extended = ExtendedLayout::kFourLines;
    verdict.extended_reason = "the early four, since nothing tells four lines from nine";
  }

  const ExtendedLayout other = Other(layouts.extended);
  const std::size_t record_size = ExtendedRecordSize(layouts.extended);
  const std::size_t other_size = ExtendedRecordSize(other);
  // Only a choice made by the setting or by 148-byte records can fail here, and both have filled
  // in but. With a setting of 9, an EXTENDED.DAT of a single four-line record is refused.
  if (!Whole(extended_size, record_size) && Whole(extended_size, other_size)) {
    verdict.problem = "EXTENDED.DAT holds " + Num(extended_size) + " bytes, whole records of " +
                      Num(other_size) + " bytes (" + Lines(other) + ") and not of " + Num(record_size) +
                      " (" + Lines(layouts.extended) + "), but " + but;
    return verdict;
  }
  verdict.layouts = layouts;
  return verdict;
}

std::string LayoutName(const RecordLayouts& layouts) {
  const std::size_t extended_size = ExtendedRecordSize(layouts.extended);
  return Num(ListingRecordSize(layouts.listing)) + "-byte listing records; " +
         (layouts.extended == ExtendedLayout::kNineLines ? "nine" : "four") +
         "-line EXTENDED.DAT records (" + Num(extended_size) + " bytes)";
}

namespace {

// tunelore's windows are 79 columns wide.
constexpr std::size_t kMessageWidth = 79;

// The text in lines of at most width characters, broken at blanks; a word longer than a
// line stands alone on its line.
std::vector<std::string> WrappedLines(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  while (!text.empty()) {
    // Without a further blank, find gives npos, and min turns that into the end of the text.
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    // The 1 is the blank before the word. At a width of 79, a line of 74 characters still takes a
    // word of 4 but not one of 5.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
    // Drops the word and its blank; min keeps the last word, which has no blank after it, from
    // removing more than is left.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::optional<std::uint64_t> FileSize(Program& program, const Text& path) {
  auto opened = program.dos.Open(path.view());
  // Only a failed open gives no size; a failure to size or close the file throws.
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
std::optional<LayoutVerdict> VerdictOn(Program& program, const Text& listing_path, const Text& extended_path) {
  auto listing = program.dos.Open(listing_path.view());
  if (!listing) return std::nullopt;
  auto extended_size = FileSize(program, extended_path);
  if (!extended_size) return std::nullopt;
  auto size = listing->Size();
  CheckIo(size.error(), "sizing", listing_path);

  // Whole records of either layout: 148 * 146 bytes.
  constexpr std::size_t kBlockBytes = 148 * 146 * 4;
  // The block is 86432 bytes, 592 records of 146 or 584 of 148, so every block starts on a record
  // boundary and no record is split between two reads.
  std::vector<std::uint8_t> block(kBlockBytes);
  auto read = listing->ReadAt(0, block);
  CheckIo(read.error(), "reading", listing_path);
  // Only the bytes actually read are passed on; the rest of the block is filler.
  LayoutVerdict verdict = DetectLayoutsFromHead(std::span(block).first(*read), *size, *extended_size,
                                                program.extended_lines_setting);
  if (verdict.layouts) {
    const std::size_t record_size = ListingRecordSize(verdict.layouts->listing);
    // The first block is already in memory from the head check, so reading starts again at the
    // second. The walk ends at the first bad pointer.
    for (std::uint64_t offset = 0; offset < *size && verdict.problem.empty(); offset += kBlockBytes) {
      if (offset > 0) {
        read = listing->ReadAt(offset, block);
        CheckIo(read.error(), "reading", listing_path);
      }
      if (*read == 0) break;
      // The division is exact because of the block size: with 146-byte records, the second block
      // starts at record 592.
      verdict.problem = PointerOutside(std::span(block).first(*read), offset / record_size,
                                       *verdict.layouts, *extended_size);
      // A short read is taken as the end of the listing.
      if (*read < kBlockBytes) break;
    }
    // Callers tell a clear verdict from an unclear one by layouts alone, so a bad pointer has to
    // clear them.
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
  // The problem texts are built without a full stop; it is added here, before wrapping, so that it
  // counts towards the width.
  for (const std::string& line : WrappedLines(problem + ".", kMessageWidth)) program.console.WriteLn(line);
  ColorWriteLn(program.console, "^04Nothing has been changed.");
  ColorWriteLn(program.console, Text("^12") + kExtendedLinesSetting + "^04=4 or 9 sets the EXTENDED.DAT layout.");
  throw Stop{kOrderlyStopCode};
}

// The listing's verdict, or the stop; none when a file cannot be opened.
std::optional<LayoutVerdict> ClearVerdict(Program& program) {
  const Text listing_path = program.config.DataPath() + program.listing_name;
  const Text extended_path = ExtendedPath(program);
  std::optional<LayoutVerdict> verdict = VerdictOn(program, listing_path, extended_path);
  if (verdict && !verdict->layouts) {
    StopUnclear(program, "^12Error!^04  The record layout of ^12" + listing_path + "^04 and ^12" + extended_path +
                             "^04 is not clear:",
                verdict->problem);
  }
  // A verdict that gets this far has its layouts, which is why the callers dereference them
  // without a test.
  return verdict;
}

// Both records are replaced by new ones, so anything read into them before is lost.
void UseLayouts(Program& program, const RecordLayouts& layouts) {
  program.dir_record = DirRecord(layouts.listing);
  program.extended_record = ExtendedRecord(layouts.extended);
}

}  // namespace

void ChooseLayouts(Program& program) {
  // When one of the files cannot be opened, the program keeps the records it has and nothing is
  // reported here.
  if (auto verdict = ClearVerdict(program)) UseLayouts(program, *verdict->layouts);
}

void ChooseSharedLayouts(Program& program, const std::vector<Text>& listing_names) {
  struct Say {
    Text listing_name;
    LayoutVerdict verdict;
  };
  std::optional<Say> first;  // the first listing that has a say
  for (const Text& name : listing_names) {
    // ClearVerdict takes the listing from the program, so listing_name is overwritten on each turn
    // and holds the last name afterwards.
    program.listing_name = name;
    auto verdict = ClearVerdict(program);
    if (!verdict) continue;
    UseLayouts(program, *verdict->layouts);
    if (verdict->listing_empty) continue;
    // Comparing each later listing with the first is enough, since all that agree with it agree
    // with each other.
    if (!first) {
      first = Say{name, *verdict};
      continue;
    }
    const ExtendedLayout had = first->verdict.layouts->extended;
    const ExtendedLayout has = verdict->layouts->extended;
    // Without a setting and with an empty EXTENDED.DAT, a listing of 148-byte records gives nine
    // lines and one of 146-byte records gives four. They share one EXTENDED.DAT, which cannot have
    // both layouts, so the run stops.
    if (had == has) continue;
    StopUnclear(program, "^12Error!^04  The listings disagree on the layout of ^12" + ExtendedPath(program) + "^04:",
                first->listing_name.str() + " goes with " + Lines(had) + ", " + first->verdict.extended_reason +
                    ", and " + name.str() + " with " + Lines(has) + ", " + verdict->extended_reason);
  }
}

}  // namespace tunelore
