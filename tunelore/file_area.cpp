/*
 * Turns the records of FBASES.DAT into FileArea values, read one after another from the start of
 * the file. The lookup of a run's area stops at the first matching record, while the reading of
 * all areas collects them in file order; the optional lookup filters that collected list. They
 * share one way of opening the file, which ends the run in an orderly stop when it cannot be
 * opened, and one conversion from record to area.
 */
#include "tunelore/file_area.h"

#include <algorithm>

#include "tunelore/color_write.h"
#include "tunelore/orderly_stop.h"
#include "renegade/file_base_record.h"

namespace tunelore {

namespace {

dos::RecordFile OpenFileBases(Program& program) {
  const Text& path = program.paths.file_bases;
  auto opened = program.dos.Open(path.view());
  if (!opened) {
    StopOrderly(program, "^12Error!^04 " + path + " not found!", path.view());
  }
  return dos::RecordFile(std::move(*opened), renegade::FileBaseRecordSize(program.file_bases));
}

// listing_dir stays empty unless the area keeps its listing in its own folder, and
// AreaWithListingInAreaDir relies on that. A base name GAMES gives the listing name GAMES.DIR.
FileArea AreaOf(const renegade::FileBaseRecord& record) {
  return {Text(record.AreaName()), Text(record.DirBaseName()) + ".DIR", record.AreaDir(),
          record.ListingInAreaDir() ? record.AreaDir() : Text()};
}

}  // namespace

FileArea FindFileArea(Program& program, const Text& lookup_key) {
  const Text& path = program.paths.file_bases;
  dos::RecordFile bases = OpenFileBases(program);

  renegade::FileBaseRecord record(program.file_bases);
  // A view into record itself, so every Read replaces what DirBaseName and AreaOf see next.
  const std::span<std::uint8_t> bytes = std::span(record.bytes).first(record.size());
  for (;;) {
    auto at_end = bases.Eof();
    // A failed end test has to throw here, before *at_end is used.
    dos::CheckIo(at_end.error(), "reading", path);
    if (*at_end) {
      // Without a match the walk would have no directory to look in.
      StopWithOwnMessage(program, "^12Error!^04  No file area for ^12" + lookup_key.str() + "^04 in ^12" + path.str() +
                                      "^04.");
    }
    dos::CheckIo(bases.Read(bytes), "reading", path);
    if ((Text(record.DirBaseName()) + ".DIR") == lookup_key) break;
  }
  dos::CheckIo(bases.Close(), "closing", path);
  return AreaOf(record);
}

std::vector<FileArea> ReadFileAreas(Program& program) {
  const Text& path = program.paths.file_bases;
  dos::RecordFile bases = OpenFileBases(program);
  auto count = bases.RecordCount();
  dos::CheckIo(count.error(), "reading", path);
  std::vector<FileArea> areas;
  renegade::FileBaseRecord record(program.file_bases);
  const std::span<std::uint8_t> bytes = std::span(record.bytes).first(record.size());
  for (std::int64_t i = 0; i < *count; ++i) {
    dos::CheckIo(bases.Read(bytes), "reading", path);
    areas.push_back(AreaOf(record));
  }
  dos::CheckIo(bases.Close(), "closing", path);
  return areas;
}

std::optional<FileArea> AreaWithListingInAreaDir(Program& program, const Text& lookup_key) {
  // Without FBASES.DAT the lookup after the backup says so.
  if (!program.dos.Identity(program.paths.file_bases.view())) return std::nullopt;
  for (FileArea& area : ReadFileAreas(program)) {
    if (area.listing_name != lookup_key) continue;
    // The first area of that name decides: if its listing is not in its own folder the answer is
    // nothing, even when a later area has the same name.
    if (area.listing_dir.empty()) return std::nullopt;
    return std::move(area);
  }
  return std::nullopt;
}

bool LeavesDataDir(const Text& listing_name) {
  const std::string_view name = listing_name.view();
  // A control character is no part of a DOS name either: it would reach the screen and the log.
  const bool control = std::any_of(name.begin(), name.end(), [](char c) {
    // Without the cast, characters from 128 up would be negative where char is signed and would
    // count as control characters.
    return static_cast<unsigned char>(c) < 32 || c == 127;
  });
  return control || name.find_first_of("\\/:") != std::string_view::npos || name.find("..") != std::string_view::npos;
}

}  // namespace tunelore
