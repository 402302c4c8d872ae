// LZH headers, levels 0, 1 and 2, one after another until a zero byte or the end of the file.
// Level 0 holds the whole path in the name (a Unix extension may follow it); levels 1 and 2
// carry extended headers: the name (1), the directory with 0xFF as separator (2) and the
// Unix mode (0x50). Links made on Unix are "-lhd-" entries named "name|target" with a link
// mode; any of the three signs counts.

#include <string>
#include <utility>

#include "archivers/archive_listing.h"
#include "archivers/little_endian.h"
#include "archivers/unix_mode.h"

namespace archivers {
namespace {

constexpr std::size_t kBaseSize = 22;  // up to and with the name length of levels 0 and 1
constexpr std::size_t kLevel2BaseSize = 26;
constexpr std::uint8_t kExtName = 0x01;
constexpr std::uint8_t kExtDirectory = 0x02;
constexpr std::uint8_t kExtUnixMode = 0x50;
constexpr std::uint8_t kUnixLevel0Extension = 'U';
constexpr std::uint32_t kTypeLink = 0120000;

struct Header {
  std::string name;
  std::string directory;
  std::uint32_t mode = 0;
};

std::string Text(std::span<const std::uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

// Reads the chain of extended headers that starts with `size` at `at`; returns the offset
// behind it, or 0 when the chain runs past limit. Sizes count the type byte, the data and
// the next size.
std::size_t ReadExtendedHeaders(std::span<const std::uint8_t> archive, std::size_t at,
                                std::size_t size, std::size_t limit, Header& header) {
  while (size != 0) {
    if (size < 3 || !Holds(archive, at, size) || at + size > limit) return 0;
    const auto data = archive.subspan(at + 1, size - 3);
    switch (archive[at]) {
      case kExtName:
        header.name = Text(data);
        break;
      case kExtDirectory:
        header.directory = Text(data);
        for (char& c : header.directory)
          if (static_cast<unsigned char>(c) == 0xFF) c = '/';
        if (!header.directory.empty() && header.directory.back() != '/') header.directory += '/';
        break;
      case kExtUnixMode:
        if (data.size() >= 2) header.mode = Le16(data, 0);
        break;
      default:
        break;
    }
    at += size;
    size = Le16(archive, at - 2);
  }
  return at;
}

bool ChecksumRight(std::span<const std::uint8_t> archive, std::size_t at, std::size_t size) {
  std::uint8_t sum = 0;
  for (std::uint8_t b : archive.subspan(at + 2, size)) sum = static_cast<std::uint8_t>(sum + b);
  return sum == archive[at + 1];
}

EntryKind KindOf(const std::string& method, const Header& header, const std::string& path) {
  if (path.find('|') != std::string::npos || (header.mode & kTypeMask) == kTypeLink ||
      IsSpecialType(header.mode))
    return EntryKind::kLink;
  return method == "-lhd-" ? EntryKind::kDirectory : EntryKind::kFile;
}

}  // namespace

Listing ListLzh(std::span<const std::uint8_t> archive) {
  Listing listing;
  std::size_t at = 0;
  while (at < archive.size() && archive[at] != 0) {
    if (!Holds(archive, at, kBaseSize)) return Damaged("damaged LZH header");
    const std::string method = Text(archive.subspan(at + 2, 5));
    if (method[0] != '-' || method[4] != '-') return Damaged("damaged LZH header");
    std::size_t packed = Le32(archive, at + 7);
    const std::uint32_t original = Le32(archive, at + 11);
    const std::uint8_t level = archive[at + 20];
    Header header;
    std::size_t data = 0;

    if (level == 0 || level == 1) {
      const std::size_t size = archive[at];
      const std::size_t name_size = archive[at + 21];
      if (size + 2 < kBaseSize + name_size + 2 || !Holds(archive, at, size + 2) ||
          !ChecksumRight(archive, at, size))
        return Damaged("damaged LZH header");
      header.name = Text(archive.subspan(at + kBaseSize, name_size));
      const std::size_t behind_crc = at + kBaseSize + name_size + 2;
      if (level == 0) {
        // LHa for Unix: 'U', a version byte, the time (4), the mode (2), uid and gid.
        if (size + 2 >= behind_crc - at + 8 && archive[behind_crc] == kUnixLevel0Extension)
          header.mode = Le16(archive, behind_crc + 6);
        data = at + size + 2;
      } else {
        const std::size_t first = Le16(archive, at + size);
        const std::size_t limit = at + size + 2 + packed;
        data = ReadExtendedHeaders(archive, at + size + 2, first, limit, header);
        if (data == 0) return Damaged("damaged LZH header");
        packed -= data - (at + size + 2);  // level 1 counts the extended headers as data
      }
    } else if (level == 2) {
      const std::size_t size = Le16(archive, at);
      if (size < kLevel2BaseSize || !Holds(archive, at, size)) return Damaged("damaged LZH header");
      data = ReadExtendedHeaders(archive, at + kLevel2BaseSize, Le16(archive, at + 24), at + size,
                                 header);
      if (data == 0) return Damaged("damaged LZH header");
      data = at + size;
    } else {
      return Damaged("LZH header level " + std::to_string(level) + " is not supported");
    }

    if (!Holds(archive, data, packed)) return Damaged("damaged LZH archive (cut short)");
    std::string path = header.directory + header.name;
    const EntryKind kind = KindOf(method, header, path);
    listing.entries.push_back({std::move(path), kind, original});
    at = data + packed;
  }
  return listing;
}

}  // namespace archivers
