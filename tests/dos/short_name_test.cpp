/*
 * Checks how host file names are shown as DOS names of eight and three characters, and how DOS
 * wildcards match such names. The alias tests pass a whole listing at a time, because the number
 * in an alias depends on the other names in the directory. A helper sorts the listing and pairs
 * each host name with its DOS name, so the expected tables stand in sorted order whatever order a
 * test gives.
 */
#include "dos/short_name.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dos/wildcard.h"

namespace dos {
namespace {

// The DOS name of each host name, given one directory's listing (sorted here).
std::vector<std::pair<std::string, std::string>> Shown(std::vector<std::string> names) {
  // Byte order puts capitals before small letters: README.TXT, ReadMe.txt, readme.txt. The pairing
  // below relies on ShortNames returning one name per entry in the same order.
  std::sort(names.begin(), names.end());
  std::vector<std::string> dos_names = ShortNames(names);
  std::vector<std::pair<std::string, std::string>> shown;
  for (std::size_t i = 0; i < names.size(); ++i) shown.emplace_back(names[i], dos_names[i]);
  return shown;
}

using Table = std::vector<std::pair<std::string, std::string>>;

TEST(ShortNames, ValidNamesShowInCapitalsOthersGetAliases) {
  EXPECT_EQ(Shown({"song.mod", "README", "Data.Dat", "x.y", "a~b.c"}),
            (Table{{"Data.Dat", "DATA.DAT"}, {"README", "README"}, {"a~b.c", "A~B.C"},
                   {"song.mod", "SONG.MOD"}, {"x.y", "X.Y"}}));
  // Blanks and a leading dot are dropped and + becomes _. The last dot starts the extension, cut
  // to three characters, and up to six characters of the rest go before ~1: archive.tar.gz gives
  // ARCHIV~1.GZ. An extension that is too long is enough to need an alias, as toolong.text shows.
  EXPECT_EQ(Shown({"longfilename.txt", "my song.mod", "archive.tar.gz", "abc.", ".profile",
                   "toolong.text", "a+b.c", "ninechars"}),
            (Table{{".profile", "PROFIL~1"}, {"a+b.c", "A_B~1.C"}, {"abc.", "ABC~1"},
                   {"archive.tar.gz", "ARCHIV~1.GZ"}, {"longfilename.txt", "LONGFI~1.TXT"},
                   {"my song.mod", "MYSONG~1.MOD"}, {"ninechars", "NINECH~1"},
                   {"toolong.text", "TOOLON~1.TEX"}}));
}

// In the second listing LONGNA~1.TXT belongs to a host file, so "longname one.txt" moves on to ~2.
// Then "longna~1.txt" finds its capitals taken, is cut to LONGNA as well and gets ~3.
TEST(ShortNames, CollisionsNumberInSortedOrder) {
  // The first case variant in byte order keeps the plain name, as a lookup finds it first.
  EXPECT_EQ(Shown({"readme.txt", "README.TXT", "ReadMe.txt"}),
            (Table{{"README.TXT", "README.TXT"}, {"ReadMe.txt", "README~1.TXT"},
                   {"readme.txt", "README~2.TXT"}}));
  // An alias never takes a name a host file shows as, nor the capitals of any host name.
  EXPECT_EQ(Shown({"longname one.txt", "longna~1.txt", "LONGNA~1.TXT"}),
            (Table{{"LONGNA~1.TXT", "LONGNA~1.TXT"}, {"longname one.txt", "LONGNA~2.TXT"},
                   {"longna~1.txt", "LONGNA~3.TXT"}}));
  // Past nine the prefix gives way to the number.
  std::vector<std::string> many;
  // The numbers 100 to 111 have equal length, so sorting keeps the order of this loop.
  for (int i = 0; i < 12; ++i) many.push_back("picture number " + std::to_string(100 + i) + ".jpeg");
  Table shown = Shown(many);
  EXPECT_EQ(shown[0].second, "PICTUR~1.JPE");
  EXPECT_EQ(shown[8].second, "PICTUR~9.JPE");
  // The part before the dot holds eight characters: ~9 leaves six for the prefix, ~10 only five.
  EXPECT_EQ(shown[9].second, "PICTU~10.JPE");
  EXPECT_EQ(shown[11].second, "PICTU~12.JPE");
}

TEST(ShortNames, IsShortName) {
  for (const char* valid : {"A", "SONG.MOD", "song.mod", "12345678.123", "A-B_C.$$$", "{X}.~1"}) {
    EXPECT_TRUE(IsShortName(valid)) << valid;
  }
  // Refused are empty parts on either side of the dot, parts over eight or three characters, a
  // second dot, blanks and the characters DOS reserves.
  for (const char* invalid : {"", ".", "..", ".X", "A.", "123456789", "A.1234", "A B", "A.B.C",
                              "A*", "A?", "A+B", "A,B", "A;B", "A=B", "A[B]", "A|B", "A\"B"}) {
    EXPECT_FALSE(IsShortName(invalid)) << invalid;
  }
}

// Name and extension are matched apart, ignoring case. A * takes the rest of its part and what
// follows it there is ignored, so S*X.ZIP matches SONG.ZIP. A ? also matches no character at the
// end of a part, and a pattern without an extension matches only names without one, save that *.*
// matches both kinds.
TEST(Wildcard, MatchesAsDosDoes) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"*.*", "SONG.MOD", true},      {"*.*", "README", true},
           {"*.MOD", "SONG.MOD", true},    {"*.mod", "SONG.MOD", true},
           {"*.MOD", "SONG.MO", false},    {"*.MOD", "SONG.MDX", false},
           {"*", "README", true},          {"*", "SONG.MOD", false},
           {"SONG?.ZIP", "SONG.ZIP", true}, {"SONG?.ZIP", "SONG1.ZIP", true},
           {"SONG?.ZIP", "SONG12.ZIP", false}, {"S*X.ZIP", "SONG.ZIP", true},
           {"SONG.ZIP", "SONG.ZIP", true}, {"SONG.ZIP", "SONGS.ZIP", false},
           {"????????.???", "LONGFI~1.TXT", true}, {"*.", "README", true},
           {"*.", "SONG.MOD", false}}) {
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " ~ " << c.name;
  }
}

}  // namespace
}  // namespace dos
