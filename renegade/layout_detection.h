#pragma once
// Which record layouts a BBS's FBASES.DAT, listings and EXTENDED.DAT are in, chosen once per
// run before anything is written. Nothing inside EXTENDED.DAT's records tells four lines from
// nine, so the listing's layout, the file's size, the program's setting of the lines and,
// where the size leaves it open, the listings' pointers and the texts they point at decide.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/problem.h"
#include "renegade/file_base_record.h"
#include "renegade/record_layout.h"

namespace renegade {

// EXTENDED.DAT's lines as the program's setting gives them, weighed against the files as
// their own say is; name is the setting's, for the messages.
struct LinesSetting {
  std::string_view name;
  std::optional<ExtendedLayout> lines;  // none: not set
  common::Problem problem;              // a value that is not valid: said where the lines are chosen
};
// Four or nine lines for a count of 4 or 9; none for anything else.
std::optional<ExtendedLayout> LinesOfCount(std::optional<int> count);

struct LayoutVerdict {
  std::optional<RecordLayouts> layouts;  // none when the files fit no layout
  common::Problem problem;               // then what was seen
  bool listing_empty = false;            // no whole record: nothing to choose for the listing
  std::string extended_reason;           // what chose the EXTENDED.DAT layout ("as ...")
  // EXTENDED.DAT's size fits four and nine lines (or neither): layouts holds four lines until
  // LinesEvidence decides.
  bool extended_open = false;
};

// A listing of 127-byte records (FileName, Description of 50, FilePoints, Downloaded of 4
// bytes, SizeMod of 1, Blocks of 4, OwnerNum, OwnerName, a Unix date, DateN, VPointer,
// VTextSize, flags), from the builds between the Y2K releases and 1.19: its size a whole
// number of them and its first records' names, descriptions, owners' names and VPointers
// shaped as theirs. No run reads it; Renegade's own update utility converts it.
bool IsTransitionalListing(std::span<const std::uint8_t> head, std::uint64_t size);
// What a run says of one, and what to do.
inline constexpr char kTransitionalListing[] =
    "a listing of 127-byte records, from a Renegade build between Y2K and 1.19; Renegade's own update utility "
    "(RGUPDT3) converts it to the 124-byte records of 1.19 and later: run it, then tunelore again";

// The layout of FBASES.DAT's records from its size, and where a size fits both, from its first
// records (head); the problem when it fits neither.
common::OrProblem<FileBaseLayout> DetectFileBases(std::span<const std::uint8_t> head, std::uint64_t size);

// listing: the listing's bytes; extended_size: the size in bytes of EXTENDED.DAT (of the
// listing's .EXT file beside 221-byte FBASES.DAT records); setting: the lines as the program
// is set, if it is. Where EXTENDED.DAT's size does not tell
// its layout, the listing's pointers decide (LinesEvidence without the texts).
LayoutVerdict DetectLayouts(std::span<const std::uint8_t> listing, std::uint64_t extended_size,
                            const LinesSetting& setting, FileBaseLayout file_bases = FileBaseLayout::k237);
// The same choice from the listing's first records (head) and its size, leaving out the check
// of every pointer, which PointerOutside makes a block of records at a time, and the evidence
// where the size leaves EXTENDED.DAT open.
LayoutVerdict DetectLayoutsFromHead(std::span<const std::uint8_t> head, std::uint64_t listing_size,
                                    std::uint64_t extended_size, const LinesSetting& setting,
                                    FileBaseLayout file_bases = FileBaseLayout::k237);
// The first pointer among records (whole records of layouts.listing, the first of them at
// first_index) that names no whole record of EXTENDED.DAT (in 124-byte records: a text that
// does not lie inside the .EXT file), said as a problem; nothing when each names one.
// The most a .EXT file of Renegade's releases of today holds here: far beyond what the texts
// of an area come to, and a bound on what a backup copies.
inline constexpr std::uint64_t kMostTextFileBytes = 64ull << 20;
// The first text among 124-byte records (the first of them at first_index) that Renegade
// would not read back as strings ending at its VTextSize: a last string cut by it, or a
// VPointer inside a string of another text. read fills a text's bytes from an offset of the
// .EXT file, false when it cannot. Nothing when every text reads whole.
common::Problem TextCut(std::span<const std::uint8_t> records, std::uint64_t first_index,
                        const std::function<bool(std::uint64_t offset, std::span<std::uint8_t> bytes)>& read);
common::Problem PointerOutside(std::span<const std::uint8_t> records, std::uint64_t first_index,
                           const RecordLayouts& layouts, std::uint64_t extended_size);

// True when a listing (its first records, head, and its size) has a say in the lines of
// EXTENDED.DAT: it holds 146-byte records, at least one (148-byte ones go with nine lines).
bool SpeaksForLines(std::span<const std::uint8_t> head, std::uint64_t listing_size, std::uint64_t extended_size);

// What the listings of a BBS say of an EXTENDED.DAT whose size fits four and nine lines, or
// ends in a partial record: each pointer is read both ways, and a reading is ruled out by a
// pointer it has no record for, or by a record that Renegade would not have written (line 1
// empty, or an empty line before a filled one, or a line longer than 50). Without any pointer
// there is nothing to misread, and the early four lines are kept.
class LinesEvidence {
 public:
  // Reads size bytes of EXTENDED.DAT at offset; fewer where the file ends.
  using Reader = std::function<std::vector<std::uint8_t>(std::uint64_t offset, std::size_t size)>;

  explicit LinesEvidence(std::uint64_t extended_size) : extended_size_(extended_size) {}
  // One pointer (not kNoExtendedRecord) of record index of the listing named listing. Without
  // a reader only the pointer counts.
  void Add(std::string_view listing, std::uint64_t index, std::int32_t pointer, const Reader& read);
  // Every pointer of the whole 146-byte records of a listing (or of a block of them, the
  // first at first_index).
  void AddListing(std::string_view listing, std::span<const std::uint8_t> records, std::uint64_t first_index,
                  const Reader& read);

  struct Decision {
    std::optional<ExtendedLayout> layout;  // none: the evidence does not decide
    std::string reason;                    // how it decided ("told by ...")
    common::Problem problem;               // else why not
  };
  Decision Decide() const;

 private:
  struct Reading {
    bool ruled_out = false;
    bool by_text = false;
    std::string why;  // the first thing that ruled it out
  };
  Reading& Of(ExtendedLayout layout) { return layout == ExtendedLayout::kNineLines ? nine_ : four_; }

  std::uint64_t extended_size_;
  std::uint64_t pointers_ = 0;
  Reading four_, nine_;
};

// "148-byte listing records; nine-line EXTENDED.DAT records (459 bytes)", "124-byte listing
// records; texts in the area's .EXT file".
std::string LayoutName(const RecordLayouts& layouts);

// "nine lines" or "four lines".
std::string Lines(ExtendedLayout layout);

}  // namespace renegade
