#include "tunelore/module_analysis.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "renegade_fixture.h"
#include "modules/mod_header.h"
#include "support/fifteen_sample_layout.h"

namespace {

using renegade_test::Bytes;
using modules::HeaderBlock;
using modules::ModSummary;

// A module header with its fields where the given layout keeps them.
struct ModuleShape {
  std::string title;  // the 20 title bytes, NUL-filled
  std::string signature;
  bool long_layout = true;
  std::uint8_t song_length = 0;
  int samples_with_volume = 0;
  std::uint8_t highest_pattern = 0;
};

Bytes MakeModule(const ModuleShape& wanted) {
  Bytes bytes(modules::kHeaderSize, 0);
  std::copy(wanted.title.begin(), wanted.title.end(), bytes.begin());
  std::copy(wanted.signature.begin(), wanted.signature.end(), bytes.begin() + 1080);
  bytes[wanted.long_layout ? 950 : 470] = wanted.song_length;
  for (int k = 0; k < wanted.samples_with_volume; ++k) bytes[45 + 30 * k] = static_cast<std::uint8_t>(1 + k);
  bytes[(wanted.long_layout ? 952 : 472) + 5] = wanted.highest_pattern;
  return bytes;
}

modules::HeaderBlock Header(const Bytes& bytes) {
  modules::HeaderBlock header{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), header.size()), header.begin());
  return header;
}

TEST(IsLongLayoutSignature, KnowsTheThirtyOneSampleSignatures) {
  const char* long_ones[] = {"M.K.", "M!K!", "M&K!", "FEST", "N.T.", "PATT", "NSMS", "LARD",
                             "FLT4", "FLT8", "EXO4", "EXO8", "OKTA", "OCTA", "CD61", "CD81",
                             "FA04", "FA06", "FA08", "1CHN", "6CHN", "9CHN", "10CH", "32CH",
                             "99CH", "10CN", "99CN", "TDZ1", "TDZ2", "TDZ3"};
  const char* others[] = {"m.k.", "M.K ", "M.K", "", "0CHN", "FA03", "FA09", "09CH", "05CN",
                          "CH10", "1CH", "A0CH", "1ACH", "100C", "FLT6", "XCHN", "TDZ0", "TDZ4",
                          "tdz1"};
  for (const char* s : long_ones) EXPECT_TRUE(modules::IsLongLayoutSignature(s)) << s;
  for (const char* s : others) EXPECT_FALSE(modules::IsLongLayoutSignature(s)) << s;
  EXPECT_FALSE(modules::IsLongLayoutSignature(std::string(4, '\0')));
}

TEST(SummariseHeader, TakesTheFieldsOfEitherLayout) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::string title;
    std::uint8_t layout, song_length, sample_count, highest_pattern;
    bool not_mod = false;
  };
  Bytes fifteen = MakeModule({"short one", "", false, 12, 15, 7});
  fifteen[950] = 99;               // where a 31-sample module keeps its song length
  fifteen[45 + 30 * 20] = 64;      // a 21st volume, in the pattern data here
  fifteen[952 + 3] = 200;          // and a 31-sample order entry
  Bytes late_order = MakeModule({"x", "M.K.", true, 1, 0, 0});
  late_order[952 + 127] = 63;      // beyond the song length, still counted
  Bytes xm = MakeModule({"", "M.K.", true, 5, 3, 9});
  const std::string xm_magic = "Extended Module: ar";
  std::copy(xm_magic.begin(), xm_magic.end(), xm.begin());
  std::fill_n(xm.begin() + 1080, 4, 0);
  Bytes s3m = MakeModule({"a tune", "", false, 5, 3, 9});
  std::copy_n("SCRM", 4, s3m.begin() + 44);

  const Case cases[] = {
      {"example", MakeModule({std::string("cosmic drift") + std::string(8, '\0'), "M.K.", true, 36, 15, 21}),
       "cosmic drift", 2, 36, 15, 21},
      {"blank title", MakeModule({std::string("\0 \0  ", 5) + std::string(15, ' '), "M.K.", true, 1, 1, 1}), "",
       2, 1, 1, 1},
      {"inner blanks", MakeModule({std::string("  A B\0\0", 7), "M.K.", true, 1, 1, 1}), "A B", 2, 1, 1, 1},
      {"inner NUL", MakeModule({std::string("\0A\0B ", 5), "M.K.", true, 1, 1, 1}), std::string("A\0B", 3), 2, 1,
       1, 1},
      {"15 samples", fifteen, "short one", 1, 12, 15, 7},
      {"M!K!", MakeModule({"bang", "M!K!", true, 40, 31, 63}), "bang", 2, 40, 31, 63},
      {"8CHN", MakeModule({"eight", "8CHN", true, 2, 20, 4}), "eight", 2, 2, 20, 4},
      {"zero orders", MakeModule({"z", "FLT4", true, 0, 0, 0}), "z", 2, 0, 0, 0},
      {"late order", late_order, "x", 2, 1, 0, 63},
      {"XM", xm, "Extended Module: ar", 1, 0, 3, 0, true},
      {"IT", MakeModule({"IMPMsong", "", false, 4, 2, 3}), "IMPMsong", 1, 4, 2, 3, true},
      {"S3M", s3m, "a tune", 1, 5, 3, 9, true},
      // A real MOD whose title happens to start like an IT file is still a MOD.
      {"M.K. titled IMPM", MakeModule({"IMPM", "M.K.", true, 4, 2, 3}), "IMPM", 2, 4, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const modules::ModSummary s = modules::SummariseHeader(Header(c.bytes));
    EXPECT_EQ(s.title.str(), c.title);
    EXPECT_EQ(s.signature.str(), std::string(reinterpret_cast<const char*>(&c.bytes[1080]), 4));
    EXPECT_EQ(s.layout, c.layout);
    EXPECT_EQ(s.song_length, c.song_length);
    EXPECT_EQ(s.sample_count, c.sample_count);
    EXPECT_EQ(s.highest_pattern, c.highest_pattern);
    EXPECT_EQ(s.not_mod, c.not_mod);
  }
}

// TakeTracker's 1 to 3 channel modules keep the 31-sample layout; packed files (Pack-Ice,
// PowerPacker, XPK) are no module until unpacked, unless a 31-sample signature says otherwise.
TEST(SummariseHeader, TakeTrackerAndPackedFiles) {
  struct Case {
    const char* start;      // the first four bytes
    const char* signature;  // bytes 1080 to 1083
    std::uint8_t layout, song_length;
    bool not_mod;
  };
  const Case cases[] = {
      {"tune", "TDZ1", 2, 1, false},  {"tune", "TDZ2", 2, 1, false}, {"tune", "TDZ3", 2, 1, false},
      {"Ice!", "", 1, 0, true},       {"ICE!", "", 1, 0, true},      {"PP20", "", 1, 0, true},
      {"XPKF", "", 1, 0, true},       {"Ice!", "M.K.", 2, 1, false}, {"PP20", "TDZ2", 2, 1, false},
      {"ice!", "", 1, 0, false},      {"PP2", "", 1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.start) + "/" + c.signature);
    Bytes bytes = MakeModule({c.start, c.signature, true, 1, 2, 3});
    const modules::ModSummary s = modules::SummariseHeader(Header(bytes));
    EXPECT_EQ(s.layout, c.layout);
    EXPECT_EQ(s.song_length, c.song_length);  // a 15-sample reading finds byte 470 empty
    EXPECT_EQ(s.not_mod, c.not_mod);
  }
}

TEST(SummaryLine, QuotesTheTitleAndGivesLengthAndSamples) {
  modules::ModSummary example;
  example.title = "cosmic drift";
  example.song_length = 36;
  example.sample_count = 15;
  const std::string line = modules::SummaryLine(example).str();
  EXPECT_EQ(line, "\"cosmic drift\" - Length 36.  15 samples.");
  EXPECT_EQ(line.size(), 40u);

  modules::ModSummary longest;
  longest.title = std::string(20, 'T');
  longest.song_length = 255;
  longest.sample_count = 31;
  EXPECT_EQ(modules::SummaryLine(longest).size(), 49u);

  EXPECT_EQ(modules::SummaryLine(modules::ModSummary{}).str(), "\"\" - Length 0.  0 samples.");
}

class AnalyseModuleTest : public renegade_test::RenegadeFixture {
 protected:
  // The SummaryLine ("not described" when there is none), or nothing when the analysis
  // stopped the run.
  std::optional<std::string> Analyse(const std::string& path) {
    dos::File module_file;
    try {
      const auto summary = tunelore::AnalyseModule(program_, path, module_file);
      EXPECT_TRUE(module_file.is_open());  // ProcessModule closes it
      if (!summary) return "not described";
      summary_ = *summary;
      return modules::SummaryLine(*summary).str();
    } catch (const tunelore::Stop& stop) {
      EXPECT_EQ(stop.exit_code, tunelore::kOrderlyStopCode);
      return std::nullopt;
    }
  }

  modules::ModSummary summary_;  // what the last module described gave
};

TEST_F(AnalyseModuleTest, OpensTheCleanedPath) {
  const Bytes example = MakeModule({"cosmic drift", "M.K.", true, 36, 15, 21});
  PutFile("SONG.MOD", example);
  // Renegade stores names blank-padded to 8.3.
  EXPECT_EQ(Analyse(data_path_ + "SONG    .MOD"), "\"cosmic drift\" - Length 36.  15 samples.");
  EXPECT_EQ(summary_.highest_pattern, 21);
  // A path without the MOD ending gets ".MOD" added.
  EXPECT_EQ(Analyse(data_path_ + "SO NG"), "\"cosmic drift\" - Length 36.  15 samples.");
}

TEST_F(AnalyseModuleTest, ShortFilesReadAsZeroBehindTheirEnd) {
  // No module player takes a file that ends inside the first pattern for a 15-sample module.
  Bytes short_file = MakeModule({"tiny", "", false, 3, 2, 0});
  short_file.resize(700);  // the 15-sample fields end at 599, pattern 0 begins inside
  PutFile("SHORT.MOD", short_file);
  EXPECT_EQ(Analyse(data_path_ + "SHORT.MOD"), "not described");
  // A 31-sample module cut behind its signature.
  Bytes cut = MakeModule({"cut", "M.K.", true, 4, 3, 9});
  cut.resize(1084);
  PutFile("CUT.MOD", cut);
  EXPECT_EQ(Analyse(data_path_ + "CUT.MOD"), "\"cut\" - Length 4.  3 samples.");
  EXPECT_EQ(summary_.highest_pattern, 9);
}

// A 15-sample module as Soundtracker wrote it: printable names, sample lengths in words,
// the loop start in bytes, song length, restart byte and orders, then patterns and samples.
struct Soundtracker {
  Bytes bytes;
  std::size_t Record(int k) const { return 20 + 30 * static_cast<std::size_t>(k); }
  void Word(std::size_t at, unsigned value) {
    bytes[at] = static_cast<std::uint8_t>(value >> 8);
    bytes[at + 1] = static_cast<std::uint8_t>(value);
  }
};

Soundtracker RealSoundtrackerModule() {
  constexpr int kPatterns = 3;
  constexpr unsigned kSampleWords = 500;
  Soundtracker st{Bytes(600 + 1024 * kPatterns + 2 * kSampleWords * 15, 0)};
  std::copy_n("sunday morning", 14, st.bytes.begin());
  for (int k = 0; k < 15; ++k) {
    const std::string name = "st-01:sample" + std::to_string(k);
    std::copy(name.begin(), name.end(), st.bytes.begin() + st.Record(k));
    st.Word(st.Record(k) + 22, k < 12 ? kSampleWords : 0);
    st.bytes[st.Record(k) + 25] = k < 12 ? 64 - k : 0;
    st.Word(st.Record(k) + 26, k == 3 ? 200 : 0);
    st.Word(st.Record(k) + 28, k == 3 ? 150 : 1);
  }
  st.bytes[470] = 5;
  st.bytes[471] = 120;  // the tempo, in Soundtracker's restart byte
  const std::uint8_t orders[] = {0, 1, 2, 1, 2};
  std::copy(std::begin(orders), std::end(orders), st.bytes.begin() + 472);
  return st;
}

// Bytes above 127 in the first count bytes of the sample names.
void BogusNames(Soundtracker& st, int count) {
  for (int i = 0; i < count; ++i) st.bytes[st.Record(i / 22) + static_cast<std::size_t>(i % 22)] = 0xE9;
}
// Notes that name sample 16 or more, in the first count notes of a pattern.
void BadNotes(Soundtracker& st, int pattern, int count) {
  for (int n = 0; n < count; ++n) st.bytes[static_cast<std::size_t>(600 + 1024 * pattern + 4 * n)] = 0x10;
}

// What module players check before they take a file for a 15-sample module: each change
// below keeps or spoils one check of an otherwise real module (3 patterns, 12 samples of 1000
// bytes, 18,672 bytes in all).
TEST_F(AnalyseModuleTest, FifteenSampleModulesWhereModulePlayersTakeThem) {
  const std::string kReal = "\"sunday morning\" - Length 5.  12 samples.";
  const std::string kNo = "not described";
  struct Case {
    const char* name;
    void (*change)(Soundtracker&);
    std::string line;
  };
  const Case cases[] = {
      {"real module", [](Soundtracker&) {}, kReal},
      {"names all zero", [](Soundtracker& st) { std::fill_n(st.bytes.begin(), 20, 0);
                                                for (int k = 0; k < 15; ++k) std::fill_n(st.bytes.begin() + st.Record(k), 22, 0); },
       "\"\" - Length 5.  12 samples."},
      {"volume 64", [](Soundtracker& st) { st.bytes[st.Record(0) + 25] = 64; }, kReal},
      {"volume 65", [](Soundtracker& st) { st.bytes[st.Record(14) + 25] = 65; }, kNo},
      {"all volumes 0", [](Soundtracker& st) { for (int k = 0; k < 15; ++k) st.bytes[st.Record(k) + 25] = 0; }, kNo},
      // Soundtracker knew no finetune.
      {"finetune 1", [](Soundtracker& st) { st.bytes[st.Record(2) + 24] = 1; }, kNo},
      {"sample of 32768 words", [](Soundtracker& st) { st.Word(st.Record(5) + 22, 32768); }, kReal},
      {"sample of 32769 words", [](Soundtracker& st) { st.Word(st.Record(5) + 22, 32769); }, kNo},
      {"no sample lengths", [](Soundtracker& st) { for (int k = 0; k < 15; ++k) st.Word(st.Record(k) + 22, 0); }, kNo},
      // Up to 64 KiB of patterns and samples may be missing, not more.
      {"64 KiB missing, no more", [](Soundtracker& st) { st.Word(st.Record(5) + 22, 32768); st.Word(st.Record(6) + 22, 2500); }, kReal},
      {"64 KiB and a word missing", [](Soundtracker& st) { st.Word(st.Record(5) + 22, 32768); st.Word(st.Record(6) + 22, 2501); }, kNo},
      {"loops past the file", [](Soundtracker& st) { st.Word(st.Record(3) + 26, 0xFFFF); st.Word(st.Record(3) + 28, 0xFFFF); }, kReal},
      {"song length 128", [](Soundtracker& st) { st.bytes[470] = 128; }, "\"sunday morning\" - Length 128.  12 samples."},
      {"song length 129", [](Soundtracker& st) { st.bytes[470] = 129; }, kNo},
      {"song length 0", [](Soundtracker& st) { st.bytes[470] = 0; }, "\"sunday morning\" - Length 0.  12 samples."},
      {"tempo 220", [](Soundtracker& st) { st.bytes[471] = 220; }, kReal},
      {"tempo 221", [](Soundtracker& st) { st.bytes[471] = 221; }, kNo},
      {"no song at all", [](Soundtracker& st) { st.bytes[470] = 0; st.bytes[471] = 0; std::fill_n(st.bytes.begin() + 472, 128, 0); }, kNo},
      // Orders beyond the song length count as well.
      {"order of pattern 64", [](Soundtracker& st) { st.bytes[472 + 100] = 64; }, kNo},
      {"order of pattern 63 behind the song", [](Soundtracker& st) { st.bytes[472 + 100] = 63; }, kReal},
      {"order of a pattern past the file", [](Soundtracker& st) { st.bytes[472 + 1] = 40; }, kReal},
      {"title with 5 control codes", [](Soundtracker& st) { std::fill_n(st.bytes.begin() + 14, 5, 0x0D); },
       "\"sunday morning\r\r\r\r\r\" - Length 5.  12 samples."},
      {"title with 6 control codes", [](Soundtracker& st) { std::fill_n(st.bytes.begin() + 14, 6, 0x0D); }, kNo},
      {"title with DEL", [](Soundtracker& st) { st.bytes[13] = 0x7F; }, "\"sunday mornin\x7F\" - Length 5.  12 samples."},
      {"names with 48 8-bit bytes", [](Soundtracker& st) { BogusNames(st, 48); }, kReal},
      {"names with 49 8-bit bytes", [](Soundtracker& st) { BogusNames(st, 49); }, kNo},
      {"first pattern with 16 bad notes", [](Soundtracker& st) { BadNotes(st, 0, 16); }, kReal},
      {"first pattern with 17 bad notes", [](Soundtracker& st) { BadNotes(st, 0, 17); }, kNo},
      {"played patterns with 512 bad notes", [](Soundtracker& st) { BadNotes(st, 1, 256); BadNotes(st, 2, 256); }, kReal},
      {"played patterns with 513 bad notes", [](Soundtracker& st) { BadNotes(st, 0, 1); BadNotes(st, 1, 256); BadNotes(st, 2, 256); }, kNo},
      {"ends with its first pattern", [](Soundtracker& st) { st.bytes.resize(1624); }, kReal},
      {"ends inside its first pattern", [](Soundtracker& st) { st.bytes.resize(1623); }, kNo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Soundtracker st = RealSoundtrackerModule();
    c.change(st);
    PutFile("OLD.MOD", st.bytes);
    EXPECT_EQ(Analyse(data_path_ + "OLD.MOD"), c.line);
  }
}

// Files that hold no 15-sample module: a module packed by ProPacker 2.1 (its mark "AC1D" at
// offset 2, no signature at 1080), random bytes, an empty file.
TEST_F(AnalyseModuleTest, PackedAndRandomFilesAreNoModule) {
  Bytes ac1d(2600, 0);
  const std::uint8_t start[] = {0x1C, 0x7F, 'A', 'C', '1', 'D', 0x00, 0x00, 0x03, 0x2A};
  std::copy(std::begin(start), std::end(start), ac1d.begin());
  for (int k = 0; k < 31; ++k) {  // 8-byte sample records: length, finetune, volume, loop
    ac1d[10 + 8 * k + 1] = static_cast<std::uint8_t>(0x40 + 3 * k);
    ac1d[10 + 8 * k + 3] = 0x40;
    ac1d[10 + 8 * k + 7] = 1;
  }
  for (int p = 0; p < 128; ++p) ac1d[258 + 4 * p + 3] = static_cast<std::uint8_t>(0x10 * (p % 14));  // pattern addresses
  Bytes random(3000);
  std::uint32_t state = 12345;
  for (auto& b : random) b = static_cast<std::uint8_t>((state = state * 1103515245 + 12345) >> 16);

  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {{"AC1D.MOD", ac1d}, {"RANDOM.MOD", random}, {"EMPTY.MOD", {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PutFile(c.name, c.bytes);
    EXPECT_EQ(Analyse(data_path_ + c.name), "not described");
  }
}

// The kinds of real 15-sample files module players play: names with control codes, bytes
// after a name's NUL or above 127, a title with bytes after its text, a file that ends after its
// last used sample. Three real modules of Debian packages, put into the 15-sample layout.
TEST_F(AnalyseModuleTest, RealKindsOfFifteenSampleFiles) {
  auto real = [](const char* name) {
    return support::AsFifteenSamples(support::ReadWholeFile(std::string(MODULE_FIXTURES) + "/" + name));
  };
  const Bytes corpses = real("corpses.mod");
  const std::string kCorpses = "\"corpses_in_rain\" - Length 14.  12 samples.";
  struct Case {
    const char* name;
    Bytes bytes;
    std::string line;
  };
  auto changed = [&](auto change) {
    Bytes bytes = corpses;
    change(bytes);
    return bytes;
  };
  const Case cases[] = {
      {"corpses.mod", corpses, kCorpses},
      // Its title ends in bytes above 127 after a NUL; a sample name holds one as well.
      {"android-commando_hiscore.mod", real("android-commando_hiscore.mod"),
       std::string("\"Commando Hiscore\0\xFF\xFF\" - Length 6.  5 samples.", 45)},
      {"AnarchyMenu1.mod", real("AnarchyMenu1.mod"), "\"an1\" - Length 17.  14 samples."},
      {"carriage return in a sample name", changed([](Bytes& b) { b[20 + 30 * 2 + 21] = '\r'; }), kCorpses},
      {"bytes after a sample name's NUL", changed([](Bytes& b) { std::copy_n("ab\0xyz", 6, b.begin() + 20 + 30 * 12); }), kCorpses},
      {"first name byte random", changed([](Bytes& b) { b[20] = 0x9C; b[20 + 30] = 0x03; }), kCorpses},
      {"title with bytes after its text", changed([](Bytes& b) { std::copy_n("\0\x12\xFF", 3, b.begin() + 15); }),
       std::string("\"corpses_in_rain\0\x12\xFF\" - Length 14.  12 samples.", 46)},
      {"ends after its last used sample", changed([](Bytes& b) { b[20 + 30 * 14 + 22] = 0x10; }), kCorpses},
      {"ends inside its first pattern", changed([](Bytes& b) { b.resize(1600); }), "not described"},
      {"empty", {}, "not described"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PutFile("REAL.MOD", c.bytes);
    EXPECT_EQ(Analyse(data_path_ + "REAL.MOD"), c.line);
  }
}

TEST_F(AnalyseModuleTest, NotFoundShowsTheCleanedPath) {
  // A lower-case ending is not recognised: song.mod.MOD is looked for and not found.
  PutFile("song.mod", MakeModule({"t", "M.K.", true, 1, 1, 1}));
  struct Case {
    std::string path, shown;
  };
  const Case cases[] = {
      {data_path_ + "song.mod", data_path_ + "song.mod not found!"},
      {data_path_ + "NO  NE", data_path_ + "NONE not found!"},
      {data_path_ + "MISS\x1AING.MOD", data_path_ + "MISSING.MOD not found!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    console_.ClearWindow();
    EXPECT_EQ(Analyse(c.path), std::nullopt);
    EXPECT_THAT(Screen(), testing::HasSubstr(c.shown));
  }
}

}  // namespace
