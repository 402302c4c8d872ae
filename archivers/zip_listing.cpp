// The ZIP central directory, as unzip reads it: the end record, found from the end of the
// file, gives the directory's size; the directory lies just before the end record, or before
// the ZIP64 end record that a locator in front of the end record points at (self-extracting
// archives carry a program in front, so stored offsets are not trusted). The directory is
// read to its end whatever count the end record gives: a 16-bit count wraps at 65,536.

#include <string>
#include <utility>

#include "archivers/archive_listing.h"
#include "archivers/little_endian.h"
#include "archivers/unix_mode.h"

namespace archivers {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kEntrySignature = 0x02014b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kEntrySize = 46;
constexpr std::size_t kMaxComment = 0xFFFF;
constexpr std::uint32_t kDosDirectory = 0x10;
constexpr std::uint16_t kZip64Extra = 0x0001;

EntryKind KindOf(const std::string& name, std::uint32_t external_attributes) {
  const std::uint32_t mode = external_attributes >> 16;
  if (IsSpecialType(mode)) return EntryKind::kLink;
  const bool directory = (!name.empty() && (name.back() == '/' || name.back() == '\\')) ||
                         (mode & kTypeMask) == kTypeDirectory ||
                         (external_attributes & kDosDirectory) != 0;
  return directory ? EntryKind::kDirectory : EntryKind::kFile;
}

// The unpacked size of a ZIP64 entry, the first value of its ZIP64 extra field; 0 when the
// field is missing (the unpacking itself counts then).
std::uint64_t Zip64Size(std::span<const std::uint8_t> extra) {
  std::size_t at = 0;
  while (Holds(extra, at, 4)) {
    const std::uint16_t id = Le16(extra, at);
    const std::size_t size = Le16(extra, at + 2);
    if (!Holds(extra, at + 4, size)) break;
    if (id == kZip64Extra && size >= 8) return Le64(extra, at + 4);
    at += 4 + size;
  }
  return 0;
}

struct Directory {
  std::size_t start = 0;
  std::size_t end = 0;
  common::Problem problem;
};

// Where the central directory lies, given the end record at `end`.
Directory FindDirectory(std::span<const std::uint8_t> archive, std::size_t end) {
  const std::uint32_t directory_size = Le32(archive, end + 12);
  const bool zip64 = Le16(archive, end + 10) == 0xFFFF || directory_size == 0xFFFFFFFF ||
                     Le32(archive, end + 16) == 0xFFFFFFFF;
  const std::size_t locator = end >= kZip64LocatorSize ? end - kZip64LocatorSize : 0;
  if (end >= kZip64LocatorSize && Le32(archive, locator) == kZip64LocatorSignature) {
    if (Le32(archive, locator + 4) != 0 || Le32(archive, locator + 16) > 1)
      return {0, 0, "multi-part ZIP archives are not supported"};
    // The ZIP64 end record lies just before its locator, after any extensible data it has.
    const std::uint64_t stored = Le64(archive, locator + 8);
    std::size_t record = locator >= kZip64EndSize ? locator - kZip64EndSize : 0;
    if (stored < locator && Le32(archive, static_cast<std::size_t>(stored)) == kZip64EndSignature)
      record = static_cast<std::size_t>(stored);
    if (locator < kZip64EndSize || Le32(archive, record) != kZip64EndSignature)
      return {0, 0, "damaged ZIP64 end of central directory"};
    const std::uint64_t size = Le64(archive, record + 40);
    if (size > record) return {0, 0, "damaged central directory"};
    return {record - static_cast<std::size_t>(size), record, {}};
  }
  if (zip64) return {0, 0, "damaged ZIP64 end of central directory"};
  if (directory_size > end) return {0, 0, "damaged central directory"};
  return {end - directory_size, end, {}};
}

}  // namespace

Listing ListZip(std::span<const std::uint8_t> archive) {
  if (archive.size() < kEndSize) return Damaged("not a ZIP archive");
  const std::size_t lowest =
      archive.size() > kEndSize + kMaxComment ? archive.size() - kEndSize - kMaxComment : 0;
  std::size_t end = archive.size() - kEndSize + 1;
  do {
    if (end-- == lowest) return Damaged("not a ZIP archive (no end of central directory)");
  } while (Le32(archive, end) != kEndSignature);

  if (Le16(archive, end + 4) != 0 || Le16(archive, end + 6) != 0)
    return Damaged("multi-part ZIP archives are not supported");
  const Directory directory = FindDirectory(archive, end);
  if (directory.problem) return Damaged(*directory.problem);

  Listing listing;
  const auto entries = archive.first(directory.end);
  for (std::size_t at = directory.start; at < directory.end;) {
    if (!Holds(entries, at, kEntrySize) || Le32(entries, at) != kEntrySignature)
      return Damaged("damaged central directory");
    const std::size_t name_size = Le16(entries, at + 28);
    const std::size_t extra_size = Le16(entries, at + 30);
    const std::size_t comment_size = Le16(entries, at + 32);
    if (!Holds(entries, at + kEntrySize, name_size + extra_size + comment_size))
      return Damaged("damaged central directory");
    const auto name_bytes = entries.subspan(at + kEntrySize, name_size);
    std::string name(name_bytes.begin(), name_bytes.end());
    const EntryKind kind = KindOf(name, Le32(entries, at + 38));
    std::uint64_t size = Le32(entries, at + 24);
    if (size == 0xFFFFFFFF)
      size = Zip64Size(entries.subspan(at + kEntrySize + name_size, extra_size));
    listing.entries.push_back({std::move(name), kind, size});
    at += kEntrySize + name_size + extra_size + comment_size;
  }
  return listing;
}

}  // namespace archivers
