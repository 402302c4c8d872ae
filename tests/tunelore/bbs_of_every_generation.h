#pragma once
// A BBS of thirty module entries in each of Renegade's three generations, laid down by hand,
// and what each entry holds (its listing record and the text it names), for the whole-run
// tests that cut or disturb a run.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "renegade_fixture.h"
#include "support/temp_folder.h"

namespace bbs_test {

using renegade_test::Bytes;
using renegade_test::PutText;

inline constexpr int kEntries = 30;

enum class Generation { kEarly, kY2k, kToday };

struct Layout {
  Generation generation;
  const char* name;
  std::size_t listing_record;
  std::size_t text_record;  // EXTENDED.DAT's, 0 for a .EXT file
  const char* texts_file;
};

inline const Layout kLayouts[] = {
    {Generation::kEarly, "146-byte listing, four-line EXTENDED.DAT", 146, 204, "EXTENDED.DAT"},
    {Generation::kY2k, "148-byte listing, nine-line EXTENDED.DAT", 148, 459, "EXTENDED.DAT"},
    {Generation::kToday, "124-byte listing, MODS.EXT", 124, 0, "MODS.EXT"},
};

inline void PutNumber(Bytes& bytes, std::size_t at, std::int64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline std::int64_t GetNumber(const Bytes& bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = 0; i < size; ++i) value |= std::uint64_t{bytes[at + i]} << (8 * i);
  return size == 4 ? static_cast<std::int32_t>(value) : static_cast<std::int16_t>(value);
}

// Entry i's module: a 31-sample MOD whose title and song length differ from entry to entry.
inline Bytes Module(int i) {
  Bytes module(1087, 0);
  const std::string title = "tune " + std::to_string(i);
  std::copy(title.begin(), title.end(), module.begin());
  for (int k = 0; k < 15; ++k) module[45 + 30 * k] = 64;
  module[950] = static_cast<std::uint8_t>(1 + i % 5);
  std::copy_n("M.K.", 4, module.begin() + 1080);
  return module;
}

// Entry i's text before the run: none for every third entry, else one to four lines.
inline std::vector<std::string> OldLines(int i) {
  std::vector<std::string> lines;
  if (i % 3 == 0) return lines;
  for (int n = 0; n <= i % 4; ++n) lines.push_back("entry " + std::to_string(i) + " line " + std::to_string(n + 1));
  return lines;
}

struct Bbs {
  Bytes listing;
  Bytes texts;
};

// Lays the BBS down in folder (drive C:'s root): TUNELORE.CFG, FBASES.DAT, MODS.DIR, its texts'
// file and the modules.
inline Bbs LayDown(const support::TempFolder& folder, const Layout& layout) {
  common::ConfigRecord config{};
  config.Set(common::ConfigText::kDataPath, "C:\\");
  folder.WriteBytes("TUNELORE.CFG", Bytes(config.bytes.begin(), config.bytes.end()));
  Bbs bbs;
  Bytes area;
  if (layout.generation == Generation::kToday) {
    area.assign(221, 0);
    PutText(area, 0, "Music modules");
    PutText(area, 41, "MODS");
    PutText(area, 50, "C:\\");
  } else {
    area.assign(237, 0);
    PutText(area, 0, "Music modules");
    PutText(area, 41, "MODS");
    PutText(area, 54, "C:\\");
  }
  folder.WriteBytes("FBASES.DAT", area);
  for (int i = 0; i < kEntries; ++i) {
    const std::string stem = "SONG" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    folder.WriteBytes(stem + ".MOD", Module(i));
    Bytes record(layout.listing_record, 0);
    PutText(record, 0, stem + "  .MOD");
    PutText(record, 13, "Upload " + std::to_string(i));
    const std::vector<std::string> lines = OldLines(i);
    if (layout.generation == Generation::kToday) {
      PutNumber(record, 70, 1087, 4);
      PutText(record, 76, "THE SYSOP");
      PutNumber(record, 113, 1700000000, 4);
      Bytes text;
      for (const std::string& line : lines) {
        text.push_back(static_cast<std::uint8_t>(line.size()));
        text.insert(text.end(), line.begin(), line.end());
      }
      PutNumber(record, 117, lines.empty() ? -1 : static_cast<std::int64_t>(bbs.texts.size()) + 1, 4);
      PutNumber(record, 121, static_cast<std::int64_t>(text.size()), 2);
      bbs.texts.insert(bbs.texts.end(), text.begin(), text.end());
    } else {
      const bool y2k = layout.generation == Generation::kY2k;
      PutText(record, 83, "THE SYSOP");
      PutText(record, 120, y2k ? "12/24/1995" : "12/24/95");
      const std::size_t pointer_at = y2k ? 133 : 131;
      if (lines.empty()) {
        PutNumber(record, pointer_at, -1, 4);
      } else {
        PutNumber(record, pointer_at, static_cast<std::int64_t>(bbs.texts.size() / layout.text_record), 4);
        Bytes text(layout.text_record, 0);
        for (std::size_t n = 0; n < lines.size(); ++n) PutText(text, n * 51, lines[n]);
        bbs.texts.insert(bbs.texts.end(), text.begin(), text.end());
      }
    }
    bbs.listing.insert(bbs.listing.end(), record.begin(), record.end());
  }
  folder.WriteBytes("MODS.DIR", bbs.listing);
  folder.WriteBytes(layout.texts_file, bbs.texts);
  return bbs;
}

// What entry index holds: its listing record, and the bytes of the text it names (empty for
// none; nullopt where it names bytes that are not there).
struct EntryState {
  Bytes record;
  std::optional<Bytes> text;
  bool operator==(const EntryState&) const = default;
};

inline EntryState StateOf(const Layout& layout, const Bbs& bbs, int index) {
  const std::size_t size = layout.listing_record;
  EntryState state{Bytes(bbs.listing.begin() + index * size, bbs.listing.begin() + (index + 1) * size), Bytes{}};
  std::int64_t start = 0;
  std::int64_t length = 0;
  if (layout.generation == Generation::kToday) {
    const std::int64_t pointer = GetNumber(state.record, 117, 4);
    if (pointer == -1) return state;
    start = pointer - 1;
    length = GetNumber(state.record, 121, 2);
  } else {
    const std::int64_t pointer = GetNumber(state.record, layout.generation == Generation::kY2k ? 133 : 131, 4);
    if (pointer == -1) return state;
    start = pointer * static_cast<std::int64_t>(layout.text_record);
    length = static_cast<std::int64_t>(layout.text_record);
  }
  if (start < 0 || length < 0 || static_cast<std::uint64_t>(start + length) > bbs.texts.size()) {
    state.text.reset();
    return state;
  }
  state.text = Bytes(bbs.texts.begin() + start, bbs.texts.begin() + start + length);
  return state;
}

}  // namespace bbs_test
