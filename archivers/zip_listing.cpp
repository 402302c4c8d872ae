// The ZIP central directory, as unzip reads it: the end record, found from the end of the
// file, gives the directory's size; the directory lies just before the end record (self-
// extracting archives carry a program in front, so the stored offset is not trusted).

#include <string>
#include <utility>

#include "archivers/archive_listing.h"
#include "archivers/little_endian.h"
#include "archivers/unix_mode.h"

namespace archivers {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kEntrySignature = 0x02014b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kEntrySize = 46;
constexpr std::size_t kMaxComment = 0xFFFF;
constexpr std::uint32_t kDosDirectory = 0x10;

EntryKind KindOf(const std::string& name, std::uint32_t external_attributes) {
  const std::uint32_t mode = external_attributes >> 16;
  if (IsSpecialType(mode)) return EntryKind::kLink;
  const bool directory = (!name.empty() && (name.back() == '/' || name.back() == '\\')) ||
                         (mode & kTypeMask) == kTypeDirectory ||
                         (external_attributes & kDosDirectory) != 0;
  return directory ? EntryKind::kDirectory : EntryKind::kFile;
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
  const std::uint16_t count = Le16(archive, end + 10);
  const std::uint32_t directory_size = Le32(archive, end + 12);
  if (count == 0xFFFF || directory_size == 0xFFFFFFFF)
    return Damaged("ZIP64 archives are not supported");
  if (directory_size > end) return Damaged("damaged central directory");

  Listing listing;
  std::size_t at = end - directory_size;
  for (std::uint16_t i = 0; i < count; ++i) {
    if (!Holds(archive, at, kEntrySize) || Le32(archive, at) != kEntrySignature)
      return Damaged("damaged central directory");
    const std::size_t name_size = Le16(archive, at + 28);
    const std::size_t extra_size = Le16(archive, at + 30);
    const std::size_t comment_size = Le16(archive, at + 32);
    if (!Holds(archive, at + kEntrySize, name_size + extra_size + comment_size))
      return Damaged("damaged central directory");
    const auto name_bytes = archive.subspan(at + kEntrySize, name_size);
    std::string name(name_bytes.begin(), name_bytes.end());
    const EntryKind kind = KindOf(name, Le32(archive, at + 38));
    listing.entries.push_back({std::move(name), kind});
    at += kEntrySize + name_size + extra_size + comment_size;
  }
  return listing;
}

}  // namespace archivers
