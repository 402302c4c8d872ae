#include "tunelore/walk.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "common/text_helpers.h"
#include "tunelore/archive_run.h"
#include "tunelore/color_write.h"
#include "tunelore/description_update.h"
#include "tunelore/module_analysis.h"
#include "tunelore/orderly_stop.h"
#include "tunelore/run_journal.h"

namespace tunelore {

namespace {

void ShowStatusLine(Program& program, const renegade::DirRecord& record) {
  crt::Console& console = program.console;
  console.SetWindow(1, 1, 79, 25);
  console.ClearWindow();
  console.SetTextBackground(1);
  console.SetWindow(1, 1, 79, 1);
  console.ClearWindow();
  ColorWrite(console, common::TextOfParts({"^15 Now processing^11 ", record.FileName().view(),
                               "^15 ...  ^12Please wait ..."}));
  console.SetWindow(1, 2, 79, 24);
  console.SetTextBackground(0);
  console.SetTextColor(7);
}

// On a terminal the title follows the walk, for example "tunelore MODS.DIR 153/2000"; the
// screen is not touched for it.
void ShowProgress(Program& program, const FileArea& area, std::int32_t record_index, std::int64_t record_count) {
  if (!program.console.ShowsTitle()) return;
  // Made for every record: to_chars, not the formatting of printf.
  std::array<char, 20> index_digits;
  std::array<char, 20> count_digits;
  const char* index_end = std::to_chars(index_digits.data(), index_digits.data() + index_digits.size(),
                                        static_cast<std::int64_t>(record_index) + 1).ptr;
  const char* count_end =
      std::to_chars(count_digits.data(), count_digits.data() + count_digits.size(), record_count).ptr;
  program.console.SetTitle(
      common::TextOfParts({"tunelore ", area.listing_name.view(), " ",
              std::string_view(index_digits.data(), static_cast<std::size_t>(index_end - index_digits.data())), "/",
              std::string_view(count_digits.data(), static_cast<std::size_t>(count_end - count_digits.data()))})
          .view());
}

}  // namespace

void WalkListing(Program& program, const FileArea& area) {
  const Text path = program.paths.Listing(area);
  auto file = program.dos.OpenOwn(path.view(), dos::Dos::Own::kOpen);
  if (!file) {
    StopOrderly(program, Text("^12") + path + "^04 not found!  Check your setup and paths.", path.view());
  }
  renegade::DirRecord record(program.layouts.listing);
  dos::RecordFile listing(std::move(*file), record.size());
  dos::CheckIo(listing.UseJournal(program.journal, path.str()), "opening", path);
  // Walked from its first record to its last: 64 KiB at a time.
  listing.ReadAhead(64 << 10);
  const auto record_count = listing.RecordCount();
  if (!record_count) dos::CheckIo(record_count.error(), "reading", path);

  // A run that was stopped may have left its unpacked files behind.
  EmptyTempDir(program, /*tell_foreign=*/true);

  // A second descriptor of the listing for the read-ahead, which must not move the walk's.
  auto ahead_listing = program.dos.OpenForReading(path.view());
  if (ahead_listing) program.read_ahead.Start(std::move(*ahead_listing), listing.record_size(), program.settings.read_ahead_window);
  // Every entry may open a module in the area folder.
  program.dos.ExpectOpens(common::CleanName(area.area_dir).view(), *record_count);
  renegade::DirRecord ahead_record(record.layout());
  auto plain_module_path = [&](std::span<const std::uint8_t> bytes) -> std::optional<Text> {
    std::copy(bytes.begin(), bytes.end(), ahead_record.bytes().begin());
    const Text name = ahead_record.FileName();
    if (!NamesModule(program, name)) return std::nullopt;
    return ModuleOpenPath(program, common::CleanName(AreaFile(area, name.view())));
  };

  program.log.SetListing(path.view());
  // The entries there when the walk starts: records Renegade appends meanwhile (uploads) are
  // left alone.
  for (std::int32_t record_index = 0; record_index < *record_count; ++record_index) {
    // A read that finds no whole record left is the end, as Eof would have said.
    const dos::DosError read = listing.Read(record.bytes());
    if (read == dos::DosError::kReadPastEnd) break;
    dos::CheckIo(read, "reading", path);
    program.read_ahead.Before(program.dos, record_index, plain_module_path);
    ShowStatusLine(program, record);
    ShowProgress(program, area, record_index, *record_count);

    const Text file_name = record.FileName();
    program.log.BeginEntry(record_index, file_name);
    // The entry's writes (a new EXTENDED.DAT record and the listing record that points at
    // it) are one unit: a stop or a power cut leaves both or neither.
    program.journal.BeginUnit();
    const Entry entry{area, listing, record_index, record};
    const EntryResult result = NamesModule(program, file_name)
                                   ? ProcessModule(program, entry, AreaFile(area, file_name.view()))
                                   : ArchiveEntryResult(program, entry, file_name);
    EndJournalUnit(program);
    EmptyTempDir(program, /*tell_foreign=*/false);
    program.log.EndEntry(result);
  }
  program.read_ahead.Stop();
  SyncJournal(program);
  dos::CheckIo(listing.Sync(), "flushing", path);
  dos::CheckIo(listing.Close(), "closing", path);
}

}  // namespace tunelore
