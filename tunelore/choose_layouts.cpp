#include "tunelore/choose_layouts.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "renegade/layout_detection.h"
#include "tunelore/color_write.h"
#include "tunelore/extended_file.h"
#include "tunelore/file_area.h"
#include "tunelore/orderly_stop.h"

namespace tunelore {

using renegade::DetectLayoutsFromHead;
using renegade::ExtendedLayout;
using renegade::LayoutVerdict;
using renegade::Lines;
using renegade::RecordLayouts;

namespace {

std::optional<std::uint64_t> FileSize(Program& program, const Text& path) {
  auto opened = program.dos.Open(path.view());
  if (!opened) return std::nullopt;
  auto size = opened->Size();
  dos::CheckIo(size.error(), "sizing", path);
  dos::CheckIo(opened->Close(), "closing", path);
  return *size;
}

}  // namespace

namespace {

// Whole records of every listing layout: the least common multiple of 148, 146 and 124
// bytes (327 KiB), so that a long listing is read in blocks that take little memory.
constexpr std::size_t kBlockBytes = 4 * 37 * 73 * 31;
static_assert(kBlockBytes % 148 == 0 && kBlockBytes % 146 == 0 && kBlockBytes % 124 == 0);

// Calls each with every block of the file, read kBlockBytes at a time, so that a listing of
// any length takes little memory; the first block is given to first before.
template <class First, class Each>
void ReadBlocks(dos::File& file, const Text& path, std::uint64_t size, First first, Each each) {
  std::vector<std::uint8_t> block(kBlockBytes);
  auto read = file.ReadAt(0, block);
  dos::CheckIo(read.error(), "reading", path);
  if (!first(std::span(block).first(*read))) return;
  for (std::uint64_t offset = 0; offset < size; offset += kBlockBytes) {
    if (offset > 0) {
      read = file.ReadAt(offset, block);
      dos::CheckIo(read.error(), "reading", path);
    }
    if (*read == 0 || !each(std::span(block).first(*read), offset)) break;
    if (*read < kBlockBytes) break;
  }
}

// The listings whose pointers say what EXTENDED.DAT holds: this one and every area's of
// FBASES.DAT that opens, each once.
struct NamedListing {
  Text path;
  Text name;
  bool operator==(const NamedListing& other) const { return path == other.path; }
};

std::vector<NamedListing> EvidenceListings(Program& program, const FileArea& walked) {
  std::vector<NamedListing> listings{{program.paths.Listing(walked), walked.listing_name}};
  auto bases = program.dos.Open(program.paths.file_bases.view());
  if (!bases) return listings;
  dos::CheckIo(bases->Close(), "closing", program.paths.file_bases);
  for (const FileArea& area : ReadFileAreas(program)) {
    const NamedListing listing{program.paths.Listing(area), area.listing_name};
    if (std::find(listings.begin(), listings.end(), listing) == listings.end()) listings.push_back(listing);
  }
  return listings;
}

// Where EXTENDED.DAT's size leaves its layout open: what every listing's pointers and the
// texts they name say.
renegade::LinesEvidence::Decision WeighEvidence(Program& program, const FileArea& walked, std::uint64_t extended_size) {
  renegade::LinesEvidence evidence(extended_size);
  const Text& extended_path = program.paths.extended;
  auto extended = program.dos.OpenForReading(extended_path.view());
  if (!extended) dos::CheckIo(extended.error(), "opening", extended_path);
  const renegade::LinesEvidence::Reader read = [&](std::uint64_t offset, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    auto got = extended->ReadAt(offset, bytes);
    dos::CheckIo(got.error(), "reading", extended_path);
    bytes.resize(*got);
    return bytes;
  };
  for (const NamedListing& named : EvidenceListings(program, walked)) {
    const Text& path = named.path;
    auto listing = program.dos.OpenForReading(path.view());
    if (!listing) continue;
    auto size = listing->Size();
    dos::CheckIo(size.error(), "sizing", path);
    const std::string name = named.name.str();
    ReadBlocks(
        *listing, path, *size,
        [&](std::span<const std::uint8_t> head) { return renegade::SpeaksForLines(head, *size, extended_size); },
        [&](std::span<const std::uint8_t> block, std::uint64_t offset) {
          evidence.AddListing(name, block, offset / 146, read);
          return true;
        });
    dos::CheckIo(listing->Close(), "closing", path);
  }
  dos::CheckIo(extended->Close(), "closing", extended_path);
  return evidence.Decide();
}

// The verdict on the listing and its texts' file, or none when one of them cannot be opened.
std::optional<renegade::LayoutVerdict> VerdictOn(Program& program, const FileArea& area, const Text& listing_path,
                                                 const Text& texts_path) {
  auto listing = program.dos.Open(listing_path.view());
  if (!listing) return std::nullopt;
  auto texts_size = FileSize(program, texts_path);
  // A missing .EXT file is made empty before the backup, as Renegade makes one.
  if (!texts_size && program.file_bases == renegade::FileBaseLayout::k221) texts_size = 0;
  if (!texts_size) return std::nullopt;
  auto size = listing->Size();
  dos::CheckIo(size.error(), "sizing", listing_path);

  renegade::LayoutVerdict verdict;
  const bool own_texts = program.file_bases == renegade::FileBaseLayout::k221;
  if (own_texts && *texts_size > renegade::kMostTextFileBytes) {
    // No area's texts come near it, and the backup would copy it whole first.
    verdict.problem = texts_path.str() + " holds " + std::to_string(*texts_size) + " bytes, more than the " +
                      std::to_string(renegade::kMostTextFileBytes >> 20) + " MiB a file of texts is taken to hold here";
    dos::CheckIo(listing->Close(), "closing", listing_path);
    return verdict;
  }
  // Every text is read as Renegade reads it, string by string, before anything is written.
  std::optional<dos::File> texts;
  if (own_texts && *texts_size > 0)
    if (auto opened = program.dos.OpenForReading(texts_path.view())) texts = std::move(*opened);
  const auto read_text = [&](std::uint64_t offset, std::span<std::uint8_t> bytes) {
    if (!texts) return false;
    auto got = texts->ReadAt(offset, bytes);
    return got && *got == bytes.size();
  };
  ReadBlocks(
      *listing, listing_path, *size,
      [&](std::span<const std::uint8_t> head) {
        verdict = renegade::DetectLayoutsFromHead(head, *size, *texts_size, program.settings.extended_lines,
                                                  program.file_bases);
        if (verdict.layouts && verdict.extended_open) {
          // Where EXTENDED.DAT's size leaves its layout open, every listing's evidence decides
          // it before this listing's pointers are checked under it.
          const renegade::LinesEvidence::Decision decision = WeighEvidence(program, area, *texts_size);
          if (!decision.layout) {
            verdict.problem = decision.problem;
            return false;
          }
          verdict.layouts->extended = *decision.layout;
          verdict.extended_reason = decision.reason;
          verdict.extended_open = false;
        }
        return verdict.layouts.has_value();
      },
      [&](std::span<const std::uint8_t> block, std::uint64_t offset) {
        const std::size_t record_size = renegade::ListingRecordSize(verdict.layouts->listing);
        verdict.problem = renegade::PointerOutside(block, offset / record_size, *verdict.layouts, *texts_size);
        if (!verdict.problem && own_texts) verdict.problem = renegade::TextCut(block, offset / record_size, read_text);
        return !verdict.problem;
      });
  dos::CheckIo(listing->Close(), "closing", listing_path);
  if (verdict.problem) verdict.layouts.reset();
  return verdict;
}

// What the sysop may do about it: the setting decides EXTENDED.DAT's lines alone; the releases
// of today, and FBASES.DAT itself, are told by their files.
enum class Hint { kExtendedLines, kFilesAlone };

[[noreturn]] void StopUnclear(Program& program, const std::string& heading, const std::string& problem,
                              Hint hint) {
  // What was seen goes on lines of its own, broken between words, so that long paths
  // cannot cut it off and the sysop can read the figures whole.
  WriteMessage(program.console, heading, program.settings.plain_output);
  // Written as it is, not as markup: it may quote the setting's value, carets and all.
  program.console.SetTextColor(4);
  for (const std::string& line : WrappedLines(problem + ".", kMessageWidth)) program.console.WriteLn(line);
  ColorWriteLn(program.console, "^04Nothing has been changed.");
  if (hint == Hint::kExtendedLines) {
    ColorWriteLn(program.console, Text("^12") + settings::kExtendedLines + "^04=4 or 9 sets the EXTENDED.DAT layout.");
  } else {
    WriteMessage(program.console,
                 "^04No setting decides this: check that ^12FBASES.DAT^04, the listing and its ^12.EXT^04 file are "
                 "whole and of one BBS.",
                 program.settings.plain_output);
  }
  StopAfterMessage(PlainText(heading) + " " + problem + ".");
}

// The listing's verdict, or the stop; none when a file cannot be opened.
std::optional<renegade::LayoutVerdict> ClearVerdict(Program& program, const FileArea& area) {
  const Text listing_path = program.paths.Listing(area);
  const Text texts_path = TextsPath(program, area);
  std::optional<renegade::LayoutVerdict> verdict = VerdictOn(program, area, listing_path, texts_path);
  if (verdict && !verdict->layouts) {
    StopUnclear(program, "^12Error!^04  The record layout of ^12" + listing_path.str() + "^04 and ^12" + texts_path.str() +
                             "^04 is not clear:",
                *verdict->problem,
                program.file_bases == renegade::FileBaseLayout::k221 ? Hint::kFilesAlone : Hint::kExtendedLines);
  }
  return verdict;
}

}  // namespace

std::optional<JournalLayouts> LayoutsOf(Program& program, const FileArea& area) {
  const Text path = program.paths.Listing(area);
  auto listing = program.dos.Open(path.view());
  if (!listing) return std::nullopt;
  auto size = listing->Size();
  dos::CheckIo(size.error(), "sizing", path);
  std::vector<std::uint8_t> head(kBlockBytes);
  auto read = listing->ReadAt(0, head);
  dos::CheckIo(read.error(), "reading", path);
  dos::CheckIo(listing->Close(), "closing", path);
  // The texts' size is left out: a cut may have left it at any length.
  const renegade::LinesSetting& setting = program.settings.extended_lines;
  const renegade::LayoutVerdict verdict =
      renegade::DetectLayoutsFromHead(std::span(head).first(*read), *size, 0, setting, program.file_bases);
  if (!verdict.layouts) return std::nullopt;
  JournalLayouts layouts{verdict.layouts->listing, std::nullopt};
  if (program.file_bases == renegade::FileBaseLayout::k221 || setting.lines ||
      (!verdict.listing_empty && layouts.listing == renegade::ListingLayout::k148))
    layouts.texts = verdict.layouts->extended;
  return layouts;
}

void ChooseFileBases(Program& program) {
  const Text& path = program.paths.file_bases;
  auto bases = program.dos.Open(path.view());
  // A missing FBASES.DAT is left to the lookup, which says so.
  if (!bases) return;
  auto size = bases->Size();
  dos::CheckIo(size.error(), "sizing", path);
  std::vector<std::uint8_t> head(237 * 221);
  auto read = bases->ReadAt(0, head);
  dos::CheckIo(read.error(), "reading", path);
  dos::CheckIo(bases->Close(), "closing", path);
  const auto layout = renegade::DetectFileBases(std::span(head).first(*read), *size);
  if (!layout)
    StopUnclear(program, "^12Error!^04  The record layout of ^12" + path.str() + "^04 is not clear:", layout.problem(),
                Hint::kFilesAlone);
  program.file_bases = *layout;
}

void ChooseLayouts(Program& program, const FileArea& area) {
  if (auto verdict = ClearVerdict(program, area)) program.layouts = *verdict->layouts;
}

renegade::ExtendedLayout ChooseSharedLayouts(Program& program, const std::vector<FileArea>& areas) {
  struct Say {
    Text listing_name;
    renegade::LayoutVerdict verdict;
  };
  std::optional<Say> first;  // the first listing that has a say
  for (const FileArea& area : areas) {
    const Text& name = area.listing_name;
    auto verdict = ClearVerdict(program, area);
    if (!verdict) continue;
    program.layouts = *verdict->layouts;
    // Each area of today's releases keeps its own texts.
    if (verdict->listing_empty || verdict->layouts->extended == renegade::ExtendedLayout::kTextFile) continue;
    if (!first) {
      first = Say{name, *verdict};
      continue;
    }
    const renegade::ExtendedLayout had = first->verdict.layouts->extended;
    const renegade::ExtendedLayout has = verdict->layouts->extended;
    if (had == has) continue;
    StopUnclear(program, "^12Error!^04  The listings disagree on the layout of ^12" + program.paths.extended.str() + "^04:",
                first->listing_name.str() + " goes with " + Lines(had) + ", " + first->verdict.extended_reason +
                    ", and " + name.str() + " with " + Lines(has) + ", " + verdict->extended_reason,
                Hint::kExtendedLines);
  }
  return first ? first->verdict.layouts->extended : program.layouts.extended;
}

void StartTexts(Program& program, renegade::ExtendedLayout layout) {
  program.texts = renegade::TextsOf({program.layouts.listing, layout});
}

}  // namespace tunelore

