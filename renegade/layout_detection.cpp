/*
 * Works out which record sizes a set of Renegade files uses, from file sizes, length bytes and
 * pointers, and words a problem where these contradict each other. DetectFileBases comes first, as
 * its answer is an input to the listing's detection. DetectLayoutsFromHead then judges the listing
 * and the extended texts; where the size of EXTENDED.DAT fits four and nine lines equally, it sets
 * extended_open, and LinesEvidence has to decide from the listings' pointers. PointerOutside and
 * TextCut check afterwards that the pointers fit the layout chosen. DetectLayouts runs these
 * steps, apart from TextCut, for a listing held whole in memory.
 */
#include "renegade/layout_detection.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "renegade/dir_record.h"

namespace renegade {

namespace {

// Records at the start of a listing that must look like records of the layout found.
constexpr std::uint64_t kRecordsLookedAt = 16;

std::string Num(std::uint64_t n) { return std::to_string(n); }

// Tells the two earlier layouts apart and no more: k124 would come out as k146, so it must not be
// passed.
ListingLayout Other(ListingLayout layout) {
  return layout == ListingLayout::k146 ? ListingLayout::k148 : ListingLayout::k146;
}

// Meant for the two EXTENDED.DAT layouts; kTextFile has no counterpart here and would give four
// lines.
ExtendedLayout Other(ExtendedLayout layout) {
  return layout == ExtendedLayout::kFourLines ? ExtendedLayout::kNineLines : ExtendedLayout::kFourLines;
}

// A size of 0 is whole for any record size, so an empty file proves nothing and callers have to
// treat it on its own.
bool Whole(std::uint64_t size, std::size_t record_size) { return size % record_size == 0; }

// Record index of the listing read in the layout; the caller knows that it is whole.
DirRecord RecordAt(std::span<const std::uint8_t> listing, ListingLayout layout, std::uint64_t index) {
  // The record is a copy, so it stays valid when the listing's bytes go. subspan does not check
  // its range: index must be below the count of whole records in listing, not just in the file.
  DirRecord record(layout);
  const auto from = listing.subspan(index * record.size(), record.size());
  std::copy(from.begin(), from.end(), record.bytes().begin());
  return record;
}

constexpr char kTodaysReleases[] = "the releases of today (1.2x and later)";
constexpr char kEarlierReleases[] = "the early and Y2K releases";

// Whether the first records look like 124-byte ones: names of at most 12, descriptions of at
// most 50, and at offset 120 the top byte of VPointer (0, or 255 for none), where the earlier
// layouts keep the length of the upload date.
bool LooksLike124(std::span<const std::uint8_t> head, std::uint64_t size) {
  // size is that of the whole file, while head may be just its beginning. An empty file passes the
  // first test but fails the second, so it never looks like 124-byte records.
  if (size % 124 != 0 || head.size() < 124) return false;
  // The smallest of three bounds: for a file of 12,400 bytes with a head of 1,000, these are 100,
  // 16 and 8, so 8 records are looked at.
  const std::uint64_t looked_at = std::min<std::uint64_t>({size / 124, kRecordsLookedAt, head.size() / 124});
  for (std::uint64_t index = 0; index < looked_at; ++index) {
    const auto record = head.subspan(index * 124, 124);
    if (record[0] > 12 || record[13] > 50 || (record[120] != 0 && record[120] != 255)) return false;
  }
  return true;
}

}  // namespace

// Recognises 127-byte records, a layout the program names in a problem but has no ListingLayout
// for. The tests are guesses from length bytes, so callers ask only after the layouts they can
// read have failed to fit.
bool IsTransitionalListing(std::span<const std::uint8_t> head, std::uint64_t size) {
  constexpr std::size_t kSize = 127;
  if (size == 0 || size % kSize != 0 || head.size() < kSize) return false;
  const std::uint64_t looked_at = std::min<std::uint64_t>({size / kSize, kRecordsLookedAt, head.size() / kSize});
  for (std::uint64_t index = 0; index < looked_at; ++index) {
    const auto record = head.subspan(index * kSize, kSize);
    // FileName at 0, Description at 13, OwnerName at 77, VPointer's top byte at 123.
    if (record[0] == 0 || record[0] > 12 || record[13] > 50 || record[77] > 36 ||
        (record[123] != 0 && record[123] != 255))
      return false;
  }
  return true;
}

namespace {

// A listing of 124-byte records where the earlier releases keep an upload date at offset 120.
bool IsTodaysListing(std::span<const std::uint8_t> head, std::uint64_t size) {
  // A head of 120 bytes or fewer has no byte to look at. A length of 8 or 10 there is an upload
  // date, which leaves the listing to DetectListing.
  if (head.size() <= 120 || head[120] == UploadDateLength(ListingLayout::k146) ||
      head[120] == UploadDateLength(ListingLayout::k148))
    return false;
  return LooksLike124(head, size);
}

// The listing's layout from its first upload date, checked against its size and first records.
common::OrProblem<ListingLayout> DetectListing(std::span<const std::uint8_t> head, std::uint64_t size) {
  using Found = common::OrProblem<ListingLayout>;
  const std::span<const std::uint8_t> listing = head;
  // Offset 120 lies inside the first record in both layouts.
  const std::uint8_t date_length = RecordAt(listing, ListingLayout::k146, 0).UploadDateLength();

  ListingLayout layout;
  if (date_length == UploadDateLength(ListingLayout::k146)) {
    layout = ListingLayout::k146;
  } else if (date_length == UploadDateLength(ListingLayout::k148)) {
    layout = ListingLayout::k148;
  } else {
    return Found::Failed("the listing's first upload date (the length byte at offset 120) has " + Num(date_length) +
                         " characters, where 146-byte records have 8 and 148-byte records 10");
  }
  const std::size_t record_size = ListingRecordSize(layout);
  const std::size_t other_size = ListingRecordSize(Other(layout));
  // A size counts against the date only when it fits the other layout. 292 bytes with a date of 10
  // fail, being two records of 146 and no whole number of 148; 300 bytes fit neither and pass, as
  // do 10,804, which are whole in both.
  if (!Whole(size, record_size) && Whole(size, other_size)) {
    return Found::Failed("the listing holds " + Num(size) + " bytes, whole records of " + Num(other_size) +
                         " bytes and not of " + Num(record_size) + ", but its first upload date has " +
                         Num(date_length) + " characters, as in " + Num(record_size) + "-byte records");
  }
  // Whole records within head only: bytes of a last, partial record are not looked at.
  const std::uint64_t looked_at = std::min({size / record_size, kRecordsLookedAt, listing.size() / record_size});
  for (std::uint64_t index = 0; index < looked_at; ++index) {
    const DirRecord record = RecordAt(listing, layout, index);
    // The length bytes as stored: the fields' accessors would cut them at their maximum.
    const auto bytes = record.bytes();
    std::string odd;
    // The first oddity found is the one reported. In a wrongly chosen layout the records drift by
    // 2 bytes each, so these bytes soon stop being length bytes, even though the first record
    // looked right.
    if (bytes[0] > 12) odd = "its file name has " + Num(bytes[0]) + " characters (at most 12)";
    else if (bytes[13] > 60) odd = "its description has " + Num(bytes[13]) + " characters (at most 60)";
    else if (record.UploadDateLength() != date_length)
      odd = "its upload date has " + Num(record.UploadDateLength()) + " characters, not " + Num(date_length);
    if (!odd.empty())
      return Found::Failed("listing record " + Num(index) + " read as a " + Num(record_size) +
                           "-byte record does not look like one: " + odd);
  }
  return layout;
}

// Beside 221-byte FBASES.DAT records: 124-byte listing records, texts in .EXT files.
LayoutVerdict DetectTextFileLayouts(std::span<const std::uint8_t> head, std::uint64_t size) {
  LayoutVerdict verdict;
  verdict.extended_reason = "as 221-byte FBASES.DAT records have them";
  // Stays true for a file of 1 to 123 bytes too, but such a file gets no layouts: it falls through
  // to the test for whole records and ends as a problem.
  verdict.listing_empty = size < ListingRecordSize(ListingLayout::k124);
  const RecordLayouts layouts{ListingLayout::k124, ExtendedLayout::kTextFile};
  if (verdict.listing_empty && size == 0) {
    verdict.layouts = layouts;
    return verdict;
  }
  const std::string fbases = std::string("FBASES.DAT holds 221-byte records, as ") + kTodaysReleases + " write them, but ";
  // An 8 or 10 at this offset is not proof by itself: in a 124-byte record it is the top byte of
  // VPointer, and 8 there means a text from byte 134,217,728 on. Hence the size must be whole for
  // the earlier layout too.
  if (head.size() > 120 && (head[120] == 8 || head[120] == 10)) {
    const ListingLayout earlier = head[120] == 8 ? ListingLayout::k146 : ListingLayout::k148;
    if (Whole(size, ListingRecordSize(earlier))) {
      verdict.problem = fbases + "the listing holds " + Num(ListingRecordSize(earlier)) + "-byte records, as " +
                        kEarlierReleases + " write them";
      return verdict;
    }
  }
  // The 124-byte reading has precedence, because sizes such as 15,748 bytes are whole for 124 and
  // for 127.
  if (!LooksLike124(head, size) && IsTransitionalListing(head, size)) {
    verdict.problem = kTransitionalListing;
    return verdict;
  }
  if (!Whole(size, 124)) {
    verdict.problem = fbases + "the listing holds " + Num(size) + " bytes, not whole records of 124 bytes";
    return verdict;
  }
  // The checks of LooksLike124 are repeated one by one to name the record at fault, but without
  // the top byte of VPointer. A text from byte 16,777,216 on has a 1 or more there and is still
  // accepted.
  const std::uint64_t looked_at = std::min<std::uint64_t>({size / 124, kRecordsLookedAt, head.size() / 124});
  for (std::uint64_t index = 0; index < looked_at; ++index) {
    const auto record = head.subspan(index * 124, 124);
    std::string odd;
    if (record[0] > 12) odd = "its file name has " + Num(record[0]) + " characters (at most 12)";
    else if (record[13] > 50) odd = "its description has " + Num(record[13]) + " characters (at most 50)";
    if (!odd.empty()) {
      verdict.problem = "listing record " + Num(index) + " read as a 124-byte record does not look like one: " + odd;
      return verdict;
    }
  }
  verdict.layouts = layouts;
  return verdict;
}

// records may be a later piece of a listing; first_index is the listing's index of its first
// record and goes into the message alone. Gives the first bad pointer, or nothing when the texts
// lie inside the .EXT file.
common::Problem TextOutside(std::span<const std::uint8_t> records, std::uint64_t first_index, std::uint64_t text_size) {
  const std::uint64_t whole = records.size() / 124;
  for (std::uint64_t index = 0; index < whole; ++index) {
    const DirRecord record = RecordAt(records, ListingLayout::k124, index);
    // Widened to 64 bits so that the sum below cannot overflow when the pointer is near the 32-bit
    // maximum.
    const std::int64_t pointer = record.ExtendedPointer();
    if (pointer == kNoExtendedRecord) continue;
    const std::int64_t size = record.TextSize();
    // A text may end exactly at the file's end: pointer 101 with size 50 takes offsets 100 to 149
    // and needs 150 bytes. The sign tests come first, as the cast would turn a negative sum into a
    // huge number.
    if (pointer >= 1 && size >= 0 && static_cast<std::uint64_t>(pointer - 1 + size) <= text_size) continue;
    return "listing record " + Num(first_index + index) + " points at a text of " + std::to_string(size) +
           " bytes (VTextSize) from byte " + std::to_string(pointer) + " (VPointer, counted from 1), but its .EXT file holds " +
           Num(text_size) + " bytes";
  }
  return std::nullopt;
}

}  // namespace

// Checks that the strings of a pointed-at text fill its VTextSize exactly, which a merely
// plausible pointer into the middle of another text seldom does. Entries without a text, and
// negative sizes or pointers below 1, are passed over here; PointerOutside reports the latter two.
common::Problem TextCut(std::span<const std::uint8_t> records, std::uint64_t first_index,
                        const std::function<bool(std::uint64_t offset, std::span<std::uint8_t> bytes)>& read) {
  std::vector<std::uint8_t> text;
  const std::uint64_t whole = records.size() / 124;
  for (std::uint64_t index = 0; index < whole; ++index) {
    const DirRecord record = RecordAt(records, ListingLayout::k124, index);
    const std::int64_t pointer = record.ExtendedPointer();
    if (pointer == kNoExtendedRecord || pointer < 1 || record.TextSize() < 0) continue;
    text.resize(static_cast<std::size_t>(record.TextSize()));
    const std::uint64_t offset = static_cast<std::uint64_t>(pointer - 1);
    // A failed read ends the check with a problem, since a text that could not be read must not
    // count as a good one.
    if (!read(offset, text)) return "the .EXT file cannot be read at byte " + Num(offset);
    // The strings as Renegade reads them: each length byte, then its characters.
    std::size_t at = 0;
    while (at < text.size() && at + 1 + text[at] <= text.size()) at += 1 + text[at];
    // With 10 bytes, strings of 4 and 4 characters bring at to 5 and then 10, the end. Were the
    // second length 6, it would need 12 bytes, so at stops at 5 and that string is reported. An
    // empty text passes at once.
    if (at == text.size()) continue;
    return "listing record " + Num(first_index + index) + " points at a text of " + Num(text.size()) +
           " bytes (VTextSize) from byte " + std::to_string(pointer) + " (VPointer, counted from 1), whose string at byte " +
           Num(pointer + at) + " of " + Num(text[at]) + " characters runs past its end: the pointer or the size is not "
           "one Renegade wrote";
  }
  return std::nullopt;
}

// An absent count compares unequal to both numbers and gives nothing, just like a count that is
// neither 4 nor 9.
std::optional<ExtendedLayout> LinesOfCount(std::optional<int> count) {
  if (count == 4) return ExtendedLayout::kFourLines;
  if (count == 9) return ExtendedLayout::kNineLines;
  return std::nullopt;
}

std::string Lines(ExtendedLayout layout) {
  if (layout == ExtendedLayout::kTextFile) return "texts in .EXT files";
  return layout == ExtendedLayout::kNineLines ? "nine lines" : "four lines";
}

common::OrProblem<FileBaseLayout> DetectFileBases(std::span<const std::uint8_t> head, std::uint64_t size) {
  using Found = common::OrProblem<FileBaseLayout>;
  const bool whole_237 = Whole(size, 237);
  const bool whole_221 = Whole(size, 221);
  // Exactly one size divides the file, which settles it: 663 bytes are three records of 221 and no
  // whole number of 237.
  if (whole_237 != whole_221) return whole_221 ? FileBaseLayout::k221 : FileBaseLayout::k237;
  if (!whole_237)
    return Found::Failed("FBASES.DAT holds " + Num(size) + " bytes, whole records neither of 237 bytes (" +
                         kEarlierReleases + ") nor of 221 (" + std::string(kTodaysReleases) + ")");
  // Nothing can be misread in an empty file, so the earlier layout is taken; without this line the
  // tests below would find both layouts fitting and fail.
  if (size == 0) return FileBaseLayout::k237;
  // Both fit (every 52,377 bytes): the first records' strings must fit their fields.
  auto looks = [&](FileBaseLayout layout) {
    const std::size_t record_size = FileBaseRecordSize(layout);
    const bool today = layout == FileBaseLayout::k221;
    // A head shorter than one record leaves nothing to test and counts as fitting. If that happens
    // for both layouts, the result is the problem at the end, not a guess.
    for (std::size_t at = 0; at + record_size <= head.size() && at < kRecordsLookedAt * record_size; at += record_size) {
      const auto record = head.subspan(at, record_size);
      if (record[0] > 40 || record[41] > (today ? 8 : 12) || record[today ? 50 : 54] > 40) return false;
      // In 221-byte records another string begins right behind the 41 bytes of DLPath at 50; its
      // length gives one more test.
      if (today && record[91] > 40) return false;
    }
    return true;
  };
  const bool early = looks(FileBaseLayout::k237);
  const bool today = looks(FileBaseLayout::k221);
  if (early != today) return today ? FileBaseLayout::k221 : FileBaseLayout::k237;
  return Found::Failed("FBASES.DAT holds " + Num(size) + " bytes, whole records of 237 bytes (" + kEarlierReleases +
                       ") and of 221 (" + kTodaysReleases + "), and its first records read as " +
                       (early ? "either" : "neither"));
}

namespace {

std::string PointedFrom(std::string_view listing, std::uint64_t index) {
  return "listing record " + Num(index) + (listing.empty() ? "" : " of " + std::string(listing));
}

}  // namespace

// Weighs one pointer against both line counts and strikes out the readings it cannot belong to.
// Callers leave out kNoExtendedRecord, since any negative pointer rules out both.
void LinesEvidence::Add(std::string_view listing, std::uint64_t index, std::int32_t pointer, const Reader& read) {
  ++pointers_;
  for (ExtendedLayout layout : {ExtendedLayout::kFourLines, ExtendedLayout::kNineLines}) {
    Reading& reading = Of(layout);
    // The first reason found against a layout is kept for the message; later pointers need not be
    // tested against it.
    if (reading.ruled_out) continue;
    const std::size_t record_size = ExtendedRecordSize(layout);
    const std::uint64_t count = extended_size_ / record_size;
    // 1,836 bytes are 9 records of four lines or 4 of nine, so pointer 5 rules out nine lines.
    // Four-line records are the more numerous in any file, so a pointer beyond them is beyond the
    // nine-line ones too: pointers alone can speak only for four lines.
    if (pointer < 0 || static_cast<std::uint64_t>(pointer) >= count) {
      reading = {true, false,
                 PointedFrom(listing, index) + " points at EXTENDED.DAT record " + std::to_string(pointer) +
                     ", but EXTENDED.DAT (" + Num(extended_size_) + " bytes) holds " + Num(count) + " records of " +
                     Num(record_size) + " bytes (" + Lines(layout) + ")"};
      continue;
    }
    if (!read) continue;
    const std::vector<std::uint8_t> bytes = read(static_cast<std::uint64_t>(pointer) * record_size, record_size);
    // A short read is no evidence either way, so the layout stays possible.
    if (bytes.size() < record_size) continue;
    std::string odd;
    bool empty_before = false;
    for (int number = 1; number <= LineCount(layout) && odd.empty(); ++number) {
      const std::uint8_t length = bytes[static_cast<std::size_t>(number - 1) * kExtendedLineFieldSize];
      if (length > 50) odd = "line " + Num(static_cast<std::uint64_t>(number)) + " has " + Num(length) + " characters";
      else if (length == 0) empty_before = true;
      else if (number == 1) continue;
      else if (empty_before) odd = "line " + Num(static_cast<std::uint64_t>(number)) + " is filled after an empty one";
    }
    // Reached with odd still empty when no later line is filled either: a record without text that
    // an entry nevertheless points at.
    if (odd.empty() && bytes[0] == 0) odd = "line 1 is empty";
    if (!odd.empty())
      reading = {true, true,
                 "EXTENDED.DAT record " + std::to_string(pointer) + " read as " + Lines(layout) + ", which " +
                     PointedFrom(listing, index) + " points at, is not as Renegade writes one: " + odd};
  }
}

void LinesEvidence::AddListing(std::string_view listing, std::span<const std::uint8_t> records,
                               std::uint64_t first_index, const Reader& read) {
  // The stride is fixed at 146 bytes, so a listing in another layout must not come here;
  // SpeaksForLines tells which ones may.
  const std::uint64_t whole = records.size() / ListingRecordSize(ListingLayout::k146);
  for (std::uint64_t index = 0; index < whole; ++index) {
    const std::int32_t pointer = RecordAt(records, ListingLayout::k146, index).ExtendedPointer();
    if (pointer != kNoExtendedRecord) Add(listing, first_index + index, pointer, read);
  }
}

LinesEvidence::Decision LinesEvidence::Decide() const {
  const std::string size = "EXTENDED.DAT holds " + Num(extended_size_) + " bytes, " +
                           (Whole(extended_size_, 204) ? "whole records of both 204 bytes (four lines) and 459 (nine lines)"
                                                       : "whole records of neither 204 bytes (four lines) nor 459 (nine lines)");
  // Both readings failed, so both reasons are given and no layout is chosen.
  if (four_.ruled_out && nine_.ruled_out) return {std::nullopt, {}, four_.why + ", and " + nine_.why};
  if (four_.ruled_out != nine_.ruled_out) {
    // The reason for the layout that remains is what ruled out the other one.
    const Reading& out = four_.ruled_out ? four_ : nine_;
    return {four_.ruled_out ? ExtendedLayout::kNineLines : ExtendedLayout::kFourLines,
            std::string("told by the ") + (out.by_text ? "texts" : "pointers") + ": " + out.why, {}};
  }
  // No text to misread: a new record goes in the early layout, as into an empty file.
  if (pointers_ == 0) return {ExtendedLayout::kFourLines, "the early four, since no listing points into the file", {}};
  // Pointers exist and fit both ways. Choosing one anyway could misread or overwrite texts, so the
  // caller gets a problem.
  return {std::nullopt, {}, size + ", and each of the " + Num(pointers_) +
                                " pointers of the listings reads as either, its text too"};
}

// True for a listing whose pointers can help decide between four and nine lines. 148-byte listings
// settle nine lines by themselves, and an empty or unreadable listing has no pointers to weigh.
bool SpeaksForLines(std::span<const std::uint8_t> head, std::uint64_t listing_size, std::uint64_t extended_size) {
  const LayoutVerdict verdict = DetectLayoutsFromHead(head, listing_size, extended_size, {});
  return verdict.layouts && !verdict.listing_empty && verdict.layouts->listing == ListingLayout::k146;
}

common::Problem PointerOutside(std::span<const std::uint8_t> records, std::uint64_t first_index,
                               const RecordLayouts& layouts, std::uint64_t extended_size) {
  // For 124-byte records extended_size is the size of the area's .EXT file, and the pointers are
  // byte places, not record numbers.
  if (layouts.listing == ListingLayout::k124) return TextOutside(records, first_index, extended_size);
  const std::uint64_t count = extended_size / ExtendedRecordSize(layouts.extended);
  const std::uint64_t whole = records.size() / ListingRecordSize(layouts.listing);
  for (std::uint64_t index = 0; index < whole; ++index) {
    const std::int32_t pointer = RecordAt(records, layouts.listing, index).ExtendedPointer();
    if (pointer == kNoExtendedRecord) continue;
    // Record numbers count from 0, so with 9 records 8 is the last valid pointer.
    if (pointer >= 0 && static_cast<std::uint64_t>(pointer) < count) continue;
    return "listing record " + Num(first_index + index) + " points at EXTENDED.DAT record " +
           std::to_string(pointer) + ", but EXTENDED.DAT (" + Num(extended_size) + " bytes) holds " +
           Num(count) + " records of " + Num(ExtendedRecordSize(layouts.extended)) + " bytes (" +
           Lines(layouts.extended) + ")";
  }
  return std::nullopt;
}

LayoutVerdict DetectLayouts(std::span<const std::uint8_t> listing, std::uint64_t extended_size,
                            const LinesSetting& setting, FileBaseLayout file_bases) {
  // The whole listing serves as the head, so the head reaches as far as the size given with it.
  LayoutVerdict verdict = DetectLayoutsFromHead(listing, listing.size(), extended_size, setting, file_bases);
  if (!verdict.layouts) return verdict;
  if (verdict.extended_open) {
    LinesEvidence evidence(extended_size);
    // Without a reader the texts are not looked at, so this decision rests on pointers alone.
    evidence.AddListing("", listing, 0, nullptr);
    const LinesEvidence::Decision decision = evidence.Decide();
    if (!decision.layout) {
      verdict.problem = decision.problem;
      // A verdict with a problem carries no layouts, so a caller that tests layouts cannot go on
      // with a half-made choice.
      verdict.layouts.reset();
      return verdict;
    }
    verdict.layouts->extended = *decision.layout;
    verdict.extended_reason = decision.reason;
  }
  // Last, because the record count depends on the final line count. Unlike the detection above, it
  // covers the whole listing and not just its first 16 records.
  verdict.problem = PointerOutside(listing, 0, *verdict.layouts, extended_size);
  if (verdict.problem) verdict.layouts.reset();
  return verdict;
}

LayoutVerdict DetectLayoutsFromHead(std::span<const std::uint8_t> head, std::uint64_t listing_size,
                                    std::uint64_t extended_size, const LinesSetting& setting,
                                    FileBaseLayout file_bases) {
  // Records of 221 bytes go with .EXT texts, so neither the setting for lines nor extended_size
  // plays a part from here.
  if (file_bases == FileBaseLayout::k221) return DetectTextFileLayouts(head, listing_size);
  LayoutVerdict verdict;
  RecordLayouts layouts;

  // Must come before the test for an empty listing: a single 124-byte record is shorter than 146
  // bytes and would pass for no records at all.
  if (IsTodaysListing(head, listing_size)) {
    verdict.problem = std::string("FBASES.DAT holds 237-byte records, as ") + kEarlierReleases +
                      " write them, but the listing holds 124-byte records, as " + kTodaysReleases + " write them";
    return verdict;
  }
  verdict.listing_empty = listing_size < ListingRecordSize(ListingLayout::k146);
  if (!verdict.listing_empty) {
    const auto found = DetectListing(head, listing_size);
    if (!found) {
      // The transitional layout is tried only to give a better message once DetectListing has
      // failed.
      verdict.problem = IsTransitionalListing(head, listing_size) ? common::Problem(kTransitionalListing) : found.problem();
      return verdict;
    }
    layouts.listing = *found;
  }

  const bool whole_four = Whole(extended_size, ExtendedRecordSize(ExtendedLayout::kFourLines));
  const bool whole_nine = Whole(extended_size, ExtendedRecordSize(ExtendedLayout::kNineLines));
  std::string but;  // what the choice rests on, for a contradiction
  if (setting.problem) {
    verdict.problem = setting.problem;
    return verdict;
  }
  // The sources are asked in order of weight: the explicit setting, then 148-byte listing records,
  // then the size of EXTENDED.DAT. The first two can contradict the size, so they fill in but for
  // the check below.
  if (setting.lines) {
    layouts.extended = *setting.lines;
    verdict.extended_reason = "as " + std::string(setting.name) + " sets them";
    but = std::string(setting.name) + " says " + (*setting.lines == ExtendedLayout::kNineLines ? "9" : "4");
  } else if (!verdict.listing_empty && layouts.listing == ListingLayout::k148) {
    layouts.extended = ExtendedLayout::kNineLines;
    verdict.extended_reason = "as 148-byte listing records have them";
    but = "148-byte listing records go with nine lines";
  } else if (whole_nine != whole_four) {
    // 408 bytes are two four-line records and no whole nine-line one; 918 bytes are two nine-line
    // records and four and a half of the other kind.
    layouts.extended = whole_nine ? ExtendedLayout::kNineLines : ExtendedLayout::kFourLines;
    verdict.extended_reason = "told by the file's size";
  } else if (extended_size == 0) {
    layouts.extended = ExtendedLayout::kFourLines;
    verdict.extended_reason = "the early four, since nothing tells four lines from nine";
  } else {
    // Records are there to be misread: the listings' pointers and texts must tell.
    layouts.extended = ExtendedLayout::kFourLines;
    // Four lines is just a placeholder here. A caller that sees extended_open must replace it by
    // the decision of LinesEvidence, as DetectLayouts does.
    verdict.extended_open = true;
  }

  const ExtendedLayout other = Other(layouts.extended);
  const std::size_t record_size = ExtendedRecordSize(layouts.extended);
  const std::size_t other_size = ExtendedRecordSize(other);
  // Can hold only where the setting or the 148-byte records chose; in the other branches the size
  // fits the choice, or fits both or neither, so but is never empty in the message. A size whole
  // for neither layout passes.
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
  // Handled first, as texts in .EXT files have no fixed record size to name.
  if (layouts.extended == ExtendedLayout::kTextFile)
    return Num(ListingRecordSize(layouts.listing)) + "-byte listing records; texts in the area's .EXT file";
  const std::size_t extended_size = ExtendedRecordSize(layouts.extended);
  return Num(ListingRecordSize(layouts.listing)) + "-byte listing records; " +
         (layouts.extended == ExtendedLayout::kNineLines ? "nine" : "four") +
         "-line EXTENDED.DAT records (" + Num(extended_size) + " bytes)";
}

}  // namespace renegade
