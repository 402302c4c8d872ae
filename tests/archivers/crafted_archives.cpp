/*
 * Builds small ZIP, ARJ and LZH archives in memory, field by field, so that tests can use entry
 * names and links of their own choosing. Names go in unchecked, and file data is stored
 * uncompressed, which lets a test find and alter it in the finished bytes. Sizes and checksums are
 * computed from what is really written. All three builders append to strings through Put16 and
 * Put32, and a header whose size or checksum is needed is completed in a string of its own first.
 */
#include "crafted_archives.h"

#include <cstdint>
#include <span>

#include "archivers/crc32.h"

namespace archivers_test {
namespace {

// Low byte first, and only the low 16 bits are kept: 0x12345 comes out as 45 23. Lengths passed
// here must stay below 65536.
void Put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

// The low half goes first, so 0x04034b50 becomes 50 4B 03 04, which begins with the letters PK.
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The span only views the string's bytes, so the string must outlive it.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::uint32_t Crc32(const std::string& s) { return archivers::Crc32(Bytes(s)); }

// The CRC-16 of LZH (reflected polynomial 0xA001).
std::uint16_t Crc16(const std::string& s) {
  // Starts at zero, so empty data gives 0; the single byte 0x01 gives 0xC0C1 after its eight
  // shifts.
  std::uint16_t c = 0;
  for (unsigned char b : s) {
    c ^= b;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
  }
  return c;
}

// The date is the high half: 0x5821 holds year 44 counted from 1980, month 1 and day 1. The zero
// low half is midnight.
constexpr std::uint32_t kDosTime = 0x58210000;  // 2024-01-01 00:00
// Unix modes in octal: the leading digits give the type, symbolic link or regular file, and the
// last three the permissions.
constexpr std::uint32_t kLinkMode = 0120777;
constexpr std::uint32_t kFileMode = 0100644;

}  // namespace

std::string CraftZip(const std::vector<CraftedEntry>& entries) {
  std::string local, central;
  for (const CraftedEntry& e : entries) {
    const std::uint32_t crc = Crc32(e.data);
    // Taken before this entry's header is appended, as the directory must point at the header's
    // start. An entry "ok.mod" holding "fine" takes 30 + 6 + 4 bytes, so the next one starts at
    // 40.
    const std::uint32_t offset = static_cast<std::uint32_t>(local.size());
    Put32(local, 0x04034b50);
    Put16(local, 10);  // version needed
    Put16(local, 0);   // flags
    Put16(local, 0);   // stored
    Put32(local, kDosTime);
    Put32(local, crc);
    Put32(local, static_cast<std::uint32_t>(e.data.size()));
    Put32(local, static_cast<std::uint32_t>(e.data.size()));
    Put16(local, static_cast<std::uint32_t>(e.name.size()));
    Put16(local, 0);
    local += e.name + e.data;

    Put32(central, 0x02014b50);
    Put16(central, 3 << 8 | 20);  // made on Unix, so the mode in the attributes counts
    Put16(central, 10);
    Put16(central, 0);
    Put16(central, 0);
    Put32(central, kDosTime);
    Put32(central, crc);
    Put32(central, static_cast<std::uint32_t>(e.data.size()));
    // The unpacked size, 24 bytes into the directory entry; a test overwrites it there to declare
    // a false size.
    Put32(central, static_cast<std::uint32_t>(e.data.size()));
    Put16(central, static_cast<std::uint32_t>(e.name.size()));
    Put16(central, 0);  // extra
    Put16(central, 0);  // comment
    Put16(central, 0);  // disk
    Put16(central, 0);  // internal attributes
    // The mode belongs in the upper 16 bits: 0100644 is 0x81A4 and gives 0x81A40000.
    Put32(central, (e.symlink ? kLinkMode : kFileMode) << 16);
    Put32(central, offset);
    central += e.name;
  }
  std::string out = local + central;
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  Put32(out, static_cast<std::uint32_t>(central.size()));
  // The directory follows directly after the local part, so that part's length is the directory's
  // offset.
  Put32(out, static_cast<std::uint32_t>(local.size()));
  Put16(out, 0);
  return out;
}

namespace {

// One ARJ header: id, size, the basic header, its CRC and an empty extended header list.
std::string ArjHeader(std::uint8_t file_type, const std::string& name, const std::string& data,
                      std::uint8_t flags) {
  std::string basic;
  // Counts the fixed fields up to the name, itself included: eight single bytes, four 32-bit and
  // three 16-bit values. A field added there changes this number.
  basic += static_cast<char>(30);  // first header size
  basic += static_cast<char>(11);  // made by version
  basic += static_cast<char>(1);   // needed version
  basic += static_cast<char>(2);   // host: Unix
  basic += static_cast<char>(flags);
  basic += static_cast<char>(0);  // stored
  basic += static_cast<char>(file_type);
  basic += static_cast<char>(0);
  Put32(basic, kDosTime);
  Put32(basic, static_cast<std::uint32_t>(data.size()));
  Put32(basic, static_cast<std::uint32_t>(data.size()));
  Put32(basic, Crc32(data));
  Put16(basic, 0);     // where the bare name starts
  Put16(basic, 0644);  // access mode
  Put16(basic, 0);     // host data
  basic += name;
  basic += '\0';
  basic += '\0';  // no comment
  std::string out = "\x60\xEA";
  // The size covers the basic header alone, without the id, this size or the CRC that follows.
  Put16(out, static_cast<std::uint32_t>(basic.size()));
  out += basic;
  Put32(out, Crc32(basic));
  Put16(out, 0);
  return out;
}

constexpr std::uint8_t kArjPathSeparatorSlash = 0x10;

}  // namespace

std::string CraftArj(const std::vector<CraftedEntry>& entries) {
  std::string out = ArjHeader(2, "CRAFTED.ARJ", "", kArjPathSeparatorSlash);
  // The archive header's sizes are not sizes; no data follows it.
  for (const CraftedEntry& e : entries)
    out += ArjHeader(e.symlink ? 6 : 0, e.name, e.data, kArjPathSeparatorSlash) + e.data;
  out += "\x60\xEA";
  // A header size of zero after the id marks the end of the archive.
  Put16(out, 0);
  return out;
}

std::string CraftLzh(const std::vector<CraftedEntry>& entries) {
  std::string out;
  for (const CraftedEntry& e : entries) {
    const std::size_t slash = e.name.rfind('/');
    std::string name = slash == std::string::npos ? e.name : e.name.substr(slash + 1);
    // A link carries its target in the name, after a bar, and has no data of its own.
    if (e.symlink) name += "|" + e.data;
    const std::string data = e.symlink ? "" : e.data;

    // Extended headers: type, data, and the size of the next one (0 ends the chain).
    std::vector<std::string> extensions;
    if (slash != std::string::npos) {
      // The directory travels in its own header, with 0xFF for each slash: "sub/deep.mod" gives
      // 02, "sub", FF here and "deep.mod" as the name.
      std::string directory = "\x02";
      directory.append(e.name, 0, slash + 1);
      for (char& c : directory)
        if (c == '/') c = static_cast<char>(0xFF);
      extensions.push_back(directory);
    }
    // Added for every entry, so the list is never empty when front() is read below.
    std::string mode = "\x50";
    Put16(mode, e.symlink ? kLinkMode : kFileMode);
    extensions.push_back(mode);
    std::string extended;
    for (std::size_t i = 0; i < extensions.size(); ++i) {
      extended += extensions[i];
      // Each size counts the next header plus the two bytes of its own size field. For
      // "sub/deep.mod" the base header announces 5 + 2 = 7, the directory header 3 + 2 = 5, and
      // the mode header 0.
      Put16(extended, i + 1 < extensions.size() ? extensions[i + 1].size() + 2 : 0);
    }

    std::string base = e.symlink ? "-lhd-" : "-lh0-";
    // At level 1 this size includes the extended headers: 12 bytes of them and the data "deep"
    // make 16, while the unpacked size below stays 4.
    Put32(base, static_cast<std::uint32_t>(extended.size() + data.size()));
    Put32(base, static_cast<std::uint32_t>(data.size()));
    Put32(base, kDosTime);
    base += '\x20';
    base += '\x01';  // level 1
    base += static_cast<char>(name.size());
    base += name;
    Put16(base, Crc16(data));
    base += 'U';
    Put16(base, static_cast<std::uint32_t>(extensions.front().size() + 2));
    std::uint8_t sum = 0;
    for (unsigned char b : base) sum = static_cast<std::uint8_t>(sum + b);
    // Size and sum are one byte each and cover only the base header. It has 25 bytes besides the
    // name, so the name, with a link's target, may have at most 230.
    out += static_cast<char>(base.size());
    out += static_cast<char>(sum);
    out += base + extended + data;
  }
  // A zero where the next header size would stand ends the archive.
  out += '\0';
  return out;
}

}  // namespace archivers_test
