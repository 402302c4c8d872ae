// SID tunes' headers written from the PSID/RSID layout, the song lengths' database, and the
// MD5 it is keyed by; every expected text written by hand.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/md5.h"
#include "modules/sid_header.h"
#include "modules/song_lengths.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A header of the version given: the mark, the version and the data offset, the songs and
// the start song (big-endian), and the three 32-byte texts at 0x16, 0x36 and 0x56.
Bytes SidFile(const char* mark, int version, int songs, int start, const std::string& title,
              const std::string& author, const std::string& released) {
  const std::size_t header = version == 1 ? 0x76 : 0x7C;
  Bytes bytes(header + 16, 0);
  std::copy_n(mark, 4, bytes.begin());
  bytes[5] = static_cast<std::uint8_t>(version);
  bytes[7] = static_cast<std::uint8_t>(header);
  bytes[0x0E] = static_cast<std::uint8_t>(songs >> 8);
  bytes[0x0F] = static_cast<std::uint8_t>(songs);
  bytes[0x10] = static_cast<std::uint8_t>(start >> 8);
  bytes[0x11] = static_cast<std::uint8_t>(start);
  std::copy(title.begin(), title.end(), bytes.begin() + 0x16);
  std::copy(author.begin(), author.end(), bytes.begin() + 0x36);
  std::copy(released.begin(), released.end(), bytes.begin() + 0x56);
  return bytes;
}

TEST(SidHeader, EveryVersionAndBothMarks) {
  struct Case {
    Bytes bytes;
    const char* kind;
    int version, songs, start;
    const char *title, *author, *released;
  };
  const std::string full(32, 'T');  // all 32 bytes, no NUL: the author follows at once
  const Case cases[] = {
      {SidFile("PSID", 1, 3, 1, "Commando", "Rob Hubbard", "1985 Elite"), "PSID", 1, 3, 1, "Commando", "Rob Hubbard", "1985 Elite"},
      {SidFile("PSID", 2, 1, 1, "One Tune", "Someone", "1990"), "PSID", 2, 1, 1, "One Tune", "Someone", "1990"},
      {SidFile("RSID", 3, 300, 258, "Big", "Many", "2001 Group"), "RSID", 3, 300, 258, "Big", "Many", "2001 Group"},
      {SidFile("PSID", 4, 2, 2, full, "Author", "2020"), "PSID", 4, 2, 2,
       "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT", "Author", "2020"},
      // A version not known yet is read by its texts.
      {SidFile("PSID", 0x7F, 5, 3, "Future", "Later", "2099"), "PSID", 0x7F, 5, 3, "Future", "Later", "2099"},
      // Latin-1 in the header, the PC's code page out: e (acute) is 0xE9 in Latin-1, 0x82 in 437.
      {SidFile("PSID", 2, 1, 1, "Caf\xE9", "J\xF6rg", "1987"), "PSID", 2, 1, 1, "Caf\x82", "J\x94rg", "1987"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const auto tune = modules::ReadSidHeader(c.bytes);
    ASSERT_TRUE(tune);
    EXPECT_EQ(tune->kind.str(), c.kind);
    EXPECT_EQ(tune->version, c.version);
    EXPECT_EQ(tune->songs, c.songs);
    EXPECT_EQ(tune->start_song, c.start);
    EXPECT_EQ(tune->title.str(), c.title);
    EXPECT_EQ(tune->author.str(), c.author);
    EXPECT_EQ(tune->released.str(), c.released);
  }
}

TEST(SidHeader, WhatIsNoTune) {
  Bytes cut = SidFile("PSID", 2, 1, 1, "x", "y", "z");
  cut.resize(0x75);  // the released text cut short
  const Bytes other = SidFile("MUS\x1a", 2, 1, 1, "x", "y", "z");
  EXPECT_FALSE(modules::ReadSidHeader(cut));
  EXPECT_FALSE(modules::ReadSidHeader(other));
  EXPECT_FALSE(modules::ReadSidHeader({}));
}

TEST(SidHeader, SummaryAndLabelledLines) {
  const auto tune = *modules::ReadSidHeader(SidFile("PSID", 2, 3, 2, "Commando", "Rob Hubbard", "1985 Elite"));
  const modules::ModSummary bare = modules::SummariseSid(tune, {});
  EXPECT_EQ(modules::SummaryLine(bare).str(), "\"Commando\" - PSID, 3 songs.");
  const std::vector<std::string> bare_lines = {"PSID name: \"Commando\"", "Author  : Rob Hubbard",
                                               "Released: 1985 Elite", "Songs   : 3, start 2"};
  std::vector<std::string> got;
  for (const auto& line : modules::SidLines(bare)) got.push_back(line.str());
  EXPECT_EQ(got, bare_lines);

  const modules::ModSummary timed = modules::SummariseSid(tune, {185000, 40500, 70000});
  EXPECT_EQ(modules::SummaryLine(timed).str(), "\"Commando\" - PSID, 3 songs.  0:40.");
  got.clear();
  for (const auto& line : modules::SidLines(timed)) got.push_back(line.str());
  EXPECT_EQ(got.back(), "Songs   : 3, start 2: 3:05 0:40 1:10");

  // One song; a long title is shortened, the numbers are not; many lengths end in "...",
  // within the 50 characters of an extended line.
  const auto one = *modules::ReadSidHeader(SidFile("RSID", 3, 1, 1, std::string(32, 'x'), "", ""));
  EXPECT_EQ(modules::SummaryLine(modules::SummariseSid(one, {})).str(),
            "\"" + std::string(32, 'x') + "\" - RSID, 1 song.");
  const auto many = *modules::ReadSidHeader(SidFile("PSID", 2, 20, 1, "Many", "", ""));
  const auto lines = modules::SidLines(modules::SummariseSid(many, std::vector<std::uint32_t>(20, 61000)));
  EXPECT_EQ(lines.back().str(), "Songs   : 20, start 1: 1:01 1:01 1:01 1:01 ...");
  EXPECT_EQ(modules::SongTime(12 * 60000 + 999), "12:00");
}

// RFC 1321's test suite.
TEST(Md5, TheRfcsSuite) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [text, digest] : cases)
    EXPECT_EQ(common::Md5Hex({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}), digest) << text;
}

TEST(SongLengths, ReadsTheDatabasesLines) {
  const modules::SongLengths lengths = modules::SongLengths::Parse(
      "[Database]\r\n"
      "; /MUSICIANS/H/Hubbard_Rob/Commando.sid\r\n"
      "0123456789abcdef0123456789abcdef=3:05 0:40.500 1:10\r\n"
      "; an older release's marks\n"
      "FEDCBA9876543210FEDCBA9876543210=0:12(G) 10:00.5(M)\n"
      "; broken lines are passed over\n"
      "00000000000000000000000000000000=3:5\n"
      "1111=1:00\n"
      "22222222222222222222222222222222=\n");
  EXPECT_EQ(lengths.size(), 2u);
  EXPECT_EQ(lengths.Find("0123456789abcdef0123456789abcdef"), (std::vector<std::uint32_t>{185000, 40500, 70000}));
  EXPECT_EQ(lengths.Find("fedcba9876543210fedcba9876543210"), (std::vector<std::uint32_t>{12000, 600500}));
  EXPECT_TRUE(lengths.Find("00000000000000000000000000000000").empty());
  EXPECT_TRUE(lengths.Find("33333333333333333333333333333333").empty());
  EXPECT_FALSE(modules::SongLengths::Read("/nonexistent/Songlengths.md5"));
}

}  // namespace
