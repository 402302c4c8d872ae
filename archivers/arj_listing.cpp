// ARJ headers: each starts with 0x60 0xEA and a 16-bit size (0 ends the archive), carries a
// CRC-32 and is followed by extended headers and then the packed data. The first header
// describes the archive itself. Like arj, the first valid header is searched for, so a
// self-extracting archive with a program in front is read too.

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "archivers/archive_listing.h"
#include "archivers/crc32.h"
#include "archivers/little_endian.h"
#include "host/mapped_file.h"

namespace archivers {
namespace {

constexpr std::uint8_t kId0 = 0x60;
constexpr std::uint8_t kId1 = 0xEA;
constexpr std::size_t kMaxHeader = SpanCrcs::kMaxSpan;
constexpr std::size_t kFixedPart = 30;
constexpr std::size_t kReleaseEvery = 4 << 20;  // bytes of junk scanned between releases

enum FileType : std::uint8_t {
  kBinary = 0,
  kText = 1,
  kDirectoryType = 3,
  kVolumeLabel = 4,
  kChapterLabel = 5,
};

// The basic header at `at` (its bytes behind the id and size), if it is whole and its CRC
// is right; an empty span for the end-of-archive header.
std::optional<std::span<const std::uint8_t>> HeaderAt(std::span<const std::uint8_t> archive,
                                                      std::size_t at, SpanCrcs& crcs) {
  if (!Holds(archive, at, 4) || archive[at] != kId0 || archive[at + 1] != kId1) return std::nullopt;
  const std::size_t size = Le16(archive, at + 2);
  if (size == 0) return std::span<const std::uint8_t>{};
  if (size < kFixedPart || size > kMaxHeader || !Holds(archive, at + 4, size + 4))
    return std::nullopt;
  const auto header = archive.subspan(at + 4, size);
  if (crcs.Crc(at + 4, size) != Le32(archive, at + 4 + size)) return std::nullopt;
  if (header[0] < kFixedPart || header[0] > size) return std::nullopt;
  return header;
}

// The offset behind the extended headers that follow a basic header, or nothing.
std::optional<std::size_t> SkipExtendedHeaders(std::span<const std::uint8_t> archive,
                                               std::size_t at) {
  while (true) {
    if (!Holds(archive, at, 2)) return std::nullopt;
    const std::size_t size = Le16(archive, at);
    at += 2;
    if (size == 0) return at;
    if (!Holds(archive, at, size + 4)) return std::nullopt;
    at += size + 4;
  }
}

EntryKind KindOf(std::uint8_t file_type) {
  switch (file_type) {
    case kBinary:
    case kText:
      return EntryKind::kFile;
    case kDirectoryType:
      return EntryKind::kDirectory;
    case kVolumeLabel:
    case kChapterLabel:
      return EntryKind::kLabel;
    default:  // 6 is a Unix link or device; anything newer is not a plain file either
      return EntryKind::kLink;
  }
}

// Where the next header could start at or after from: only its first byte can begin one. The
// scanned junk is given back in steps of kReleaseEvery bytes.
std::optional<std::size_t> NextCandidate(std::span<const std::uint8_t> archive, std::size_t from,
                                         std::size_t& release_at) {
  while (from < archive.size()) {
    const std::size_t stop = std::min(archive.size(), release_at);
    const void* found = std::memchr(archive.data() + from, kId0, stop - from);
    if (found != nullptr)
      return static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - archive.data());
    from = stop;
    host::ReleaseBehind(archive, stop - SpanCrcs::kMaxSpan);
    release_at = stop + kReleaseEvery;
  }
  return std::nullopt;
}

}  // namespace

Listing ListArj(std::span<const std::uint8_t> archive) {
  SpanCrcs crcs(archive);
  std::size_t at = 0;
  std::size_t release_at = kReleaseEvery;
  while (true) {
    const auto main_header = HeaderAt(archive, at, crcs);
    if (main_header && !main_header->empty()) break;
    const auto next = NextCandidate(archive, at + 1, release_at);
    if (!next) return Damaged("not an ARJ archive");
    at = *next;
  }

  Listing listing;
  bool first = true;
  while (true) {
    const auto header = HeaderAt(archive, at, crcs);
    if (!header) return Damaged("damaged ARJ header");
    if (header->empty()) return listing;
    const auto behind = SkipExtendedHeaders(archive, at + 4 + header->size() + 4);
    if (!behind) return Damaged("damaged ARJ header");
    at = *behind;
    if (std::exchange(first, false)) continue;  // the archive's own header: no entry, no data

    const std::size_t packed = Le32(*header, 12);
    if (!Holds(archive, at, packed)) return Damaged("damaged ARJ archive (cut short)");
    at += packed;
    const auto name_field = header->subspan(header->front());
    std::string name(name_field.begin(), name_field.end());
    name.resize(std::min(name.size(), name.find('\0')));
    listing.entries.push_back({std::move(name), KindOf((*header)[6]), Le32(*header, 16)});
  }
}

}  // namespace archivers
