// The listing readers on bytes in memory: what they find, where the end record's count and the
// junk in front of an archive would mislead them.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <span>
#include <string>

#include "archivers/archive_listing.h"
#include "archivers/crc32.h"
#include "archivers/over_limit.h"
#include "crafted_archives.h"

namespace archivers_test {
namespace {

using archivers::EntryKind;

std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(SpanCrcs, EqualsTheCrcOfEachStretch) {
  std::mt19937 random(7);
  std::string bytes(20000, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  const auto all = Bytes(bytes);
  archivers::SpanCrcs crcs(all);
  // Rising starts, near each other (the ring is reused) and far apart (it starts again).
  for (std::size_t from = 0; from + archivers::SpanCrcs::kMaxSpan < all.size();
       from += 1 + random() % (from % 3 == 0 ? 5000 : 40)) {
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{30},
                             std::size_t{random() % 2601}, archivers::SpanCrcs::kMaxSpan}) {
      ASSERT_EQ(crcs.Crc(from, size), archivers::Crc32(all.subspan(from, size)))
          << from << " " << size;
    }
  }
}

// The end record's 16-bit count says 1 for 65,537 entries; the last one is a link.
TEST(ListZip, ReadsTheDirectoryToItsEndWhateverTheCount) {
  std::vector<CraftedEntry> entries(65536, CraftedEntry{"a.mod", "x"});
  entries.push_back({"link.mod", "/etc/passwd", true});
  const std::string zip = CraftZip(entries);
  const archivers::Listing listing = archivers::ListZip(Bytes(zip));
  ASSERT_EQ(listing.problem, std::nullopt);
  ASSERT_EQ(listing.entries.size(), 65537u);
  EXPECT_EQ(listing.entries.back().kind, EntryKind::kLink);
  EXPECT_EQ(listing.entries.front().size, 1u);
}

void Put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

// The same archive with a ZIP64 end record and locator in front of an end record that
// says only "see ZIP64".
std::string AsZip64(const std::string& zip, std::uint64_t entries) {
  const std::size_t end = zip.size() - 22;
  const std::uint64_t directory_size = (zip[end + 12] & 0xFF) | (zip[end + 13] & 0xFF) << 8 |
                                       (zip[end + 14] & 0xFF) << 16;
  std::string out = zip.substr(0, end);
  const std::size_t record = out.size();
  Put(out, 0x06064b50, 4);
  Put(out, 44, 8);
  Put(out, 45, 2);
  Put(out, 45, 2);
  Put(out, 0, 4);
  Put(out, 0, 4);
  Put(out, entries, 8);
  Put(out, entries, 8);
  Put(out, directory_size, 8);
  Put(out, end - directory_size, 8);
  Put(out, 0x07064b50, 4);
  Put(out, 0, 4);
  Put(out, record, 8);
  Put(out, 1, 4);
  Put(out, 0x06054b50, 4);
  Put(out, 0, 4);
  Put(out, 0xFFFF, 2);
  Put(out, 0xFFFF, 2);
  Put(out, 0xFFFFFFFF, 4);
  Put(out, 0xFFFFFFFF, 4);
  Put(out, 0, 2);
  return out;
}

TEST(ListZip, Zip64EndRecords) {
  const std::string zip = CraftZip({{"one.mod", "1"}, {"../two.mod", "2"}});
  const archivers::Listing listing = archivers::ListZip(Bytes(AsZip64(zip, 2)));
  ASSERT_EQ(listing.problem, std::nullopt);
  ASSERT_EQ(listing.entries.size(), 2u);
  EXPECT_EQ(listing.entries[1].name, "../two.mod");

  // A ZIP64 end record that is not where its locator says, and none at all.
  std::string broken = AsZip64(zip, 2);
  broken[broken.size() - 22 - 20 - 56] = 'X';
  EXPECT_TRUE(archivers::ListZip(Bytes(broken)).problem.has_value());
  std::string no_locator = zip;
  no_locator.replace(no_locator.size() - 22 + 10, 2, "\xFF\xFF");
  EXPECT_EQ(archivers::ListZip(Bytes(no_locator)).problem,
            "damaged ZIP64 end of central directory");
}

// Junk made of header starts whose sizes are the largest allowed, in front of a real archive:
// each would cost a CRC over 2,600 bytes.
TEST(ListArj, FindsTheArchiveBehindJunkOfHeaderStarts) {
  std::string junk;
  while (junk.size() < (1 << 20)) junk += std::string("\x60\xEA\x28\x0A", 4);
  const std::string arj = CraftArj({{"song.mod", "tune"}, {"sub/b.mod", "b"}});
  const archivers::Listing listing = archivers::ListArj(Bytes(junk + arj));
  ASSERT_EQ(listing.problem, std::nullopt);
  ASSERT_EQ(listing.entries.size(), 2u);
  EXPECT_EQ(listing.entries[1].name, "sub/b.mod");
  EXPECT_EQ(listing.entries[0].size, 4u);
  EXPECT_EQ(archivers::ListArj(Bytes(junk)).problem, "not an ARJ archive");
}

TEST(OverLimit, NamesTheArchiveTheLimitAndItsValue) {
  const settings::ArchiveLimits limits{.max_bytes = 20000, .max_entries = 5};
  EXPECT_EQ(archivers::OverLimit("D:\\FILES\\MANY.ARJ", archivers::Limit::kEntries, limits),
            "D:\\FILES\\MANY.ARJ: refused, it holds more than 5 entries");
  EXPECT_EQ(archivers::OverLimit("HUGE.LZH", archivers::Limit::kBytes, limits),
            "HUGE.LZH: refused, it unpacks to more than 20000 bytes");
}

}  // namespace
}  // namespace archivers_test
