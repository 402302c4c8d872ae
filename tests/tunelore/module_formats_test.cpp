#include "modules/module_formats.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "common/ascii_case.h"
#include "renegade_fixture.h"
#include "support/program_run.h"
#include "tunelore/description_update.h"
#include "tunelore/module_analysis.h"
#include "tunelore/options.h"

namespace {

using renegade_test::Bytes;
using modules::ModSummary;

Bytes Fixture(const std::string& name) {
  std::ifstream in(std::string(MODULE_FIXTURES) + "/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// "Orders.....: 12" and the like, as the library's own player prints them.
// The player loads the whole module, its samples included.
std::map<std::string, std::string> PlayerInfoOfPath(const std::string& path) {
  std::map<std::string, std::string> info;
  const support::ProgramRun run = support::RunProgram("openmpt123", {"--info", path}, {.cwd = "/"});
  std::istringstream lines(run.out + run.err);
  for (std::string text; std::getline(lines, text);) {
    const std::size_t colon = text.find(": ");
    if (colon == std::string::npos) continue;
    std::string key = text.substr(0, colon);
    while (!key.empty() && key.back() == '.') key.pop_back();
    std::string value = text.substr(colon + 2);
    while (!value.empty() && (value.back() == '\n' || value.back() == ' ')) value.pop_back();
    info[key] = value;
  }
  return info;
}

std::map<std::string, std::string> PlayerInfo(const std::string& name) {
  return PlayerInfoOfPath(std::string(MODULE_FIXTURES) + "/" + name);
}

// A 15-sample module: no signature, song length at 470, orders at 472.
Bytes SoundtrackerModule() {
  Bytes bytes(600 + 1024 * 2 + 15 * 200, 0);
  const std::string title = "old tune";
  std::copy(title.begin(), title.end(), bytes.begin());
  for (int k = 0; k < 15; ++k) {
    bytes[20 + 30 * k + 23] = 100;  // length in words
    bytes[45 + 30 * k] = 64;        // volume
    bytes[20 + 30 * k + 29] = 1;    // repeat length
  }
  bytes[470] = 2;
  bytes[471] = 120;
  bytes[473] = 1;
  return bytes;
}

// Ice Tracker ("IT10") and SoundTracker 2.6 ("MTN\0") keep 31 samples but their mark stands
// at 1464.
Bytes MarkAt1464Module(const char* mark) {
  Bytes bytes(1468 + 3 * 1024 + 31 * 200, 0);
  const std::string title = "icy tune";
  std::copy(title.begin(), title.end(), bytes.begin());
  for (int k = 0; k < 31; ++k) {
    bytes[20 + 30 * k + 23] = 100;
    bytes[45 + 30 * k] = 64;
    bytes[20 + 30 * k + 29] = 1;
  }
  bytes[950] = 3;
  bytes[951] = 3;  // the number of patterns in these trackers
  std::copy_n(mark, 4, bytes.begin() + 1464);
  return bytes;
}

// Bytes laid out little-endian, as the PC trackers wrote them.
struct Layout {
  Bytes bytes;
  Layout& Text(std::string_view text, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    return *this;
  }
  Layout& U8(unsigned value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    return *this;
  }
  Layout& U16(unsigned value) { return U8(value).U8(value >> 8); }
  Layout& U32(std::uint32_t value) { return U16(value & 0xFFFF).U16(value >> 16); }
  Layout& Fill(std::size_t count, unsigned value) {
    bytes.insert(bytes.end(), count, static_cast<std::uint8_t>(value));
    return *this;
  }
};

// Farandole Composer: the header, the order list with its song length, the patterns, and
// only then a bit map of the samples in use, each sample's header before its data. Samples
// 0, 2 and 5 are in use; the song's third order names a pattern the file lacks.
Bytes FarandoleModule() {
  constexpr unsigned kRows = 4, kPatternBytes = 2 + kRows * 16 * 4;
  Layout far;
  far.Text("FAR\xFE", 4).Text("far away", 40).Text("\r\n\x1A", 3).U16(98 + 771).U8(0x10);
  far.Fill(16, 1).Fill(9, 0).U8(4).Fill(16, 8).Fill(4, 0).U16(0);  // no song text
  far.U8(0).U8(1).U8(2).Fill(253, 0xFF).U8(2).U8(3).U8(0);        // orders, patterns, length, loop
  for (int p = 0; p < 256; ++p) far.U16(p < 2 ? kPatternBytes : 0);
  for (int p = 0; p < 2; ++p) far.U8(kRows - 1).U8(0).Fill(kRows * 16 * 4, 0);
  far.U8(0x25).Fill(7, 0);
  for (int k : {0, 2, 5}) far.Text("sample " + std::to_string(k), 32).U32(16).U8(0).U8(15).U32(0).U32(0).U8(0).U8(0).Fill(16, 0x40);
  return far.bytes;
}

// UltraTracker 1.6: three samples, orders 0 1 2, the end mark, and a stray 0 behind it.
Bytes UltraTrackerModule() {
  Layout ult;
  ult.Text("MAS_UTrack_V004", 15).Text("ultra tune", 32).U8(0).U8(3);
  for (int k = 0; k < 3; ++k) ult.Text("sample", 32).Text("", 12).U32(0).U32(0).U32(0).U32(16).U8(200).U8(0).U16(8363).U16(0);
  ult.U8(0).U8(1).U8(2).U8(0xFF).U8(0).Fill(251, 0xFF);
  ult.U8(4 - 1).U8(3 - 1).Fill(4, 7);  // channels, patterns, pan positions
  for (int n = 0; n < 4 * 3; ++n) ult.U8(0xFC).U8(64).Fill(5, 0);  // 64 empty rows each
  ult.Fill(3 * 16, 0x10);
  return ult.bytes;
}

// Composer 669: two samples, orders 0 1, the end mark, a stray 1.
Bytes Composer669Module() {
  Layout c669;
  c669.Text("if", 2).Text("six six nine", 108).U8(2).U8(2).U8(0);
  c669.U8(0).U8(1).U8(0xFF).U8(1).Fill(124, 0xFF).Fill(128, 4).Fill(128, 63);
  for (int k = 0; k < 2; ++k) c669.Text("S.SAM", 13).U32(16).U32(0).U32(0xFFFFF);
  c669.Fill(2 * 64 * 8 * 3, 0).Fill(2 * 16, 0x80);
  return c669.bytes;
}

// Scream Tracker 2: 31 sample records (two with data), orders 0 1, the end mark 99, a stray 1.
Bytes ScreamTracker2Module() {
  Layout stm;
  stm.Text("screaming", 20).Text("!Scream!", 8).U8(0x1A).U8(2).U8(2).U8(21).U8(0x60).U8(2).U8(64).Fill(13, 0);
  unsigned paragraph = (48 + 31 * 32 + 128 + 2 * 1024) / 16;
  for (int k = 0; k < 31; ++k) {
    const bool used = k < 2;
    stm.Text(used ? "S.SAM" : "", 12).U8(0).U8(0).U16(used ? paragraph++ : 0).U16(used ? 16 : 0);
    stm.U16(0).U16(0xFFFF).U8(used ? 64 : 0).U8(0).U16(8363).U32(0).U16(0);
  }
  stm.U8(0).U8(1).U8(99).U8(1).Fill(124, 99);
  for (int n = 0; n < 2 * 256; ++n) stm.U8(0xFF).U8(0x01).U8(0x80).U8(0x00);
  stm.Fill(2 * 16, 0);
  return stm.bytes;
}

// MultiTracker: two samples, three orders of two patterns built from two tracks.
Bytes MultiTrackerModule() {
  Layout mtm;
  mtm.Text("MTM\x10", 4).Text("multi tune", 20).U16(2).U8(1).U8(2).U16(0).U8(2).U8(0).U8(64).U8(4).Fill(32, 8);
  for (int k = 0; k < 2; ++k) mtm.Text("sample", 22).U32(16).U32(0).U32(0).U8(0).U8(64).U8(0);
  mtm.U8(0).U8(1).U8(0).Fill(125, 0).Fill(2 * 192, 0);
  for (int p = 0; p < 2; ++p) mtm.U16(1).U16(2).U16(1).U16(2).Fill(2 * 28, 0);
  mtm.Fill(2 * 16, 0x40);
  return mtm.bytes;
}

struct RealModule {
  const char* file;
  const char* format;
  const char* title;
  int orders, samples, instruments, patterns;
  const char* summary_line;
};

// What the library's own player said about each fixture, written out here.
const RealModule kRealModules[] = {
    {"gd-matth.it", "IT", "Matthias", 12, 10, 0, 6, "\"Matthias\" - IT, Length 12.  10 samples."},
    {"gd-giirm.s3m", "S3M", "Goose in Israel", 9, 24, 0, 12, "\"Goose in Israel\" - S3M, Length 9.  24 samples."},
    {"intro.xm", "XM", "", 2, 6, 8, 2, "\"\" - XM, Length 2.  8 instruments."},
};

TEST(ReadWithLibrary, RealModulesAgreeWithTheLibrarysPlayer) {
  for (const auto& m : kRealModules) {
    SCOPED_TRACE(m.file);
    const std::optional<modules::ModSummary> read = modules::ReadWithLibrary(Fixture(m.file));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->format.str(), m.format);
    EXPECT_EQ(read->title.str(), m.title);
    EXPECT_EQ(read->song_length, m.orders);
    EXPECT_EQ(read->sample_count, m.samples);
    EXPECT_EQ(read->instrument_count, m.instruments);
    EXPECT_EQ(read->highest_pattern, m.patterns);
    EXPECT_EQ(modules::SummaryLine(*read).str(), m.summary_line);

    // The player counts every order, skip marks too; these songs have none.
    const auto info = PlayerInfo(m.file);
    ASSERT_FALSE(info.empty()) << "openmpt123 --info gave nothing";
    const std::string type = common::AsciiLower(read->format.str());
    EXPECT_THAT(info.at("Type"), testing::StartsWith(type + " ("));
    EXPECT_EQ(info.at("Title"), m.title);
    EXPECT_EQ(info.at("Orders"), std::to_string(m.orders));
    EXPECT_EQ(info.at("Samples"), std::to_string(m.samples));
    EXPECT_EQ(info.at("Instruments"), std::to_string(m.instruments));
    EXPECT_EQ(info.at("Patterns"), std::to_string(m.patterns));
  }
}

TEST(ReadWithLibrary, RefusesWhatIsNoModuleAndSurvivesCutFiles) {
  EXPECT_FALSE(modules::ReadWithLibrary(Bytes{}).has_value());
  EXPECT_FALSE(modules::ReadWithLibrary(Bytes(5000, 0x41)).has_value());
  Bytes cut = Fixture("gd-giirm.s3m");
  cut.resize(60);  // the header is cut before its sample pointers
  EXPECT_FALSE(modules::ReadWithLibrary(cut).has_value());
  // The headers are whole, the sample data cut off: still the same song.
  Bytes headers_only = Fixture("gd-matth.it");
  headers_only.resize(2000);
  const auto read = modules::ReadWithLibrary(headers_only);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->song_length, 12);
  EXPECT_EQ(read->sample_count, 10);
}

TEST(IsModuleExtension, KnowsTheTrackerFormatsInCapitals) {
  for (const char* known : {"MOD", "S3M", "XM", "IT", "MTM", "669", "STM", "ULT", "FAR", "MED", "OKT", "PTM"})
    EXPECT_TRUE(modules::IsModuleExtension(known)) << known;
  for (const char* other : {"s3m", "ZIP", "ARJ", "LZH", "TXT", "", "X"})
    EXPECT_FALSE(modules::IsModuleExtension(other)) << other;
}

TEST(SummaryLine, OtherFormatsSayTheirNameAndFitAnExtendedLine) {
  modules::ModSummary it;
  it.format = "IT";
  it.title = "Unreal ][";
  it.song_length = 52;
  it.sample_count = 24;
  EXPECT_EQ(modules::SummaryLine(it).str(), "\"Unreal ][\" - IT, Length 52.  24 samples.");
  it.instrument_count = 7;
  EXPECT_EQ(modules::SummaryLine(it).str(), "\"Unreal ][\" - IT, Length 52.  7 instruments.");

  // A long title is shortened; the numbers never are.
  modules::ModSummary mptm;
  mptm.format = "MPTM";
  mptm.title = std::string(50, 'T');
  mptm.song_length = 32767;
  mptm.instrument_count = 255;
  const std::string line = modules::SummaryLine(mptm).str();
  EXPECT_EQ(line.size(), modules::kLineWidth);
  EXPECT_THAT(line, testing::EndsWith("\" - MPTM, Length 32767.  255 instruments."));
  EXPECT_EQ(line, "\"TTTTTTTT\" - MPTM, Length 32767.  255 instruments.");

  // A cut that ends on blanks drops them: no blank before the closing quote.
  struct Cut {
    std::string title, line;
  };
  const Cut cuts[] = {
      {"Basket Island Groove", "\"Basket Island\" - XM, Length 35.  15 instruments."},
      {"Basket Island  \0 Groove", "\"Basket Island\" - XM, Length 35.  15 instruments."},
      {"Basket Islands Groove", "\"Basket Islands\" - XM, Length 35.  15 instruments."},
      {"              Groove", "\"\" - XM, Length 35.  15 instruments."},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.title);
    modules::ModSummary xm;
    xm.format = "XM";
    xm.title = cut.title;
    xm.song_length = 35;
    xm.instrument_count = 15;
    EXPECT_EQ(modules::SummaryLine(xm).str(), cut.line);
  }
  // A title that fits keeps what it holds.
  modules::ModSummary fits;
  fits.format = "XM";
  fits.title = "Basket";
  EXPECT_EQ(modules::SummaryLine(fits).str(), "\"Basket\" - XM, Length 0.  0 samples.");
}

TEST(ModLines, TheFormatsNameStandsForMod) {
  struct Case {
    const char* format;
    std::string title;
    std::string line1;
  };
  const Case cases[] = {
      {"", "cosmic drift", "MOD name: \"cosmic drift\""},
      {"IT", "Matthias", "IT  name: \"Matthias\""},
      {"S3M", "Goose in Israel", "S3M name: \"Goose in Israel\""},
      {"ST26", "icy", "ST26 name: \"icy\""},
      {"XM", std::string(40, 'x'), "XM  name: \"" + std::string(38, 'x') + "\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    modules::ModSummary s;
    s.format = c.format;
    s.title = c.title;
    s.sample_count = 24;
    s.song_length = 9;
    s.highest_pattern = 12;
    const renegade::TextLines lines = tunelore::ModLines(s);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].str(), c.line1);
    EXPECT_EQ(lines[1].str(), "Samples : 24");
    EXPECT_EQ(lines[2].str(), "Length  : 9");
    EXPECT_EQ(lines[3].str(), "Patterns: 12");
  }
}

TEST(TakeOptions, LeavesTheWordsInOrder) {
  struct Case {
    std::vector<std::string> words, left;
    bool all_formats, all_areas;
    std::string unknown;
  };
  const Case cases[] = {
      {{"GENERAL.DIR", "2"}, {"GENERAL.DIR", "2"}, false, false, ""},
      {{"--all-formats", "GENERAL.DIR", "2"}, {"GENERAL.DIR", "2"}, true, false, ""},
      {{"--all-formats", "--all-formats", "A", "1"}, {"A", "1"}, true, false, ""},
      {{"--all-formats"}, {}, true, false, ""},
      // After the listing word and after the mode too.
      {{"MODS", "--all-formats", "2"}, {"MODS", "2"}, true, false, ""},
      {{"1", "--all-areas"}, {"1"}, false, true, ""},
      // "--" ends the options; the words after it stay, whatever they start with.
      {{"--all-formats", "--", "--all-areas", "1"}, {"--all-areas", "1"}, true, false, ""},
      {{"A", "--", "--"}, {"A", "--"}, false, false, ""},
      // Options are written as they stand; the first unknown one is named.
      {{"--bogus", "MODS", "1", "--worse"}, {"MODS", "1"}, false, false, "--bogus"},
      {{"--ALL-FORMATS", "A", "1"}, {"A", "1"}, false, false, "--ALL-FORMATS"},
      // A single dash starts no option: DOS names may hold one.
      {{"-A", "1"}, {"-A", "1"}, false, false, ""},
  };
  for (auto c : cases) {
    const auto options = tunelore::TakeOptions(c.words);
    EXPECT_EQ(c.words, c.left) << c.unknown;
    EXPECT_EQ(options.all_formats, c.all_formats);
    EXPECT_EQ(options.all_areas, c.all_areas);
    EXPECT_EQ(options.unknown, c.unknown);
  }
}

class AllFormatsTest : public renegade_test::RenegadeFixture {
 protected:
  std::string Analyse(const std::string& name, bool all_formats) {
    settings_.formats = all_formats ? &tunelore::AllFormatRules() : &tunelore::ModRules();
    dos::File module_file;
    const auto summary = tunelore::AnalyseModule(program_, data_path_ + name, module_file);
    EXPECT_TRUE(module_file.is_open());
    if (!summary) return "not described";
    summary_ = *summary;
    return modules::SummaryLine(*summary).str();
  }

  modules::ModSummary summary_;  // what the last module described gave
};

// An M.K. module of 36 orders and 15 samples in use, titled "cosmic drift".
Bytes CosmicDrift() {
  Bytes mk(1087 + 1024, 0);
  std::copy_n("cosmic drift", 12, mk.begin());
  std::copy_n("M.K.", 4, mk.begin() + 1080);
  mk[950] = 36;
  for (int k = 0; k < 15; ++k) mk[45 + 30 * k] = 64;
  mk[952] = 21;
  return mk;
}

// The content decides the format; MODs keep their description byte for byte.
TEST_F(AllFormatsTest, TheContentDecides) {
  const Bytes mk = CosmicDrift();
  // Packed bytes: the mark, the sizes, then what no reader takes for a module.
  Bytes ice_packed(4000, 0xA7);
  std::copy_n("ICE!\0\0\x0f\xa0\0\0\x20\0", 12, ice_packed.begin());
  Bytes garbage(3000, 0x5A);

  struct Case {
    std::string name;
    Bytes bytes;
    std::string without, with;  // the summary line without and with --all-formats
  };
  const std::string kMk = "\"cosmic drift\" - Length 36.  15 samples.";
  const Case cases[] = {
      {"SONG.MOD", mk, kMk, kMk},
      {"OLD.MOD", SoundtrackerModule(), "\"old tune\" - Length 2.  15 samples.", "\"old tune\" - Length 2.  15 samples."},
      {"S3M.MOD", Fixture("gd-giirm.s3m"), "not described", "\"Goose in Israel\" - S3M, Length 9.  24 samples."},
      {"IT.MOD", Fixture("gd-matth.it"), "not described", "\"Matthias\" - IT, Length 12.  10 samples."},
      {"XM.STM", Fixture("intro.xm"), "", "\"\" - XM, Length 2.  8 instruments."},
      {"MATTHIAS.IT", Fixture("gd-matth.it"), "", "\"Matthias\" - IT, Length 12.  10 samples."},
      {"MK.S3M", mk, "", kMk},
      // No 15-sample module either: its song length at 470 is 0.
      {"ICY.MOD", MarkAt1464Module("MTN\0"), "not described", "\"icy tune\" - ST26, Length 3.  31 samples."},
      {"ICE.MOD", MarkAt1464Module("IT10"), "not described", "\"icy tune\" - ICE, Length 3.  31 samples."},
      {"PACKED.MOD", ice_packed, "not described", "not described"},
      {"GARBAGE.MOD", garbage, "not described", "not described"},
      {"GARBAGE.IT", garbage, "", "not described"},
      {"EMPTY.XM", {}, "", "not described"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PutFile(c.name, c.bytes);
    // Without the option only a .MOD name is a module; others are not reached by the walk.
    if (!c.without.empty()) {
      EXPECT_EQ(Analyse(c.name, false), c.without);
    }
    EXPECT_EQ(Analyse(c.name, true), c.with);
  }
  // Mode 4 of a MOD read with the option: as without it.
  PutFile("SONG.MOD", mk);
  Analyse("SONG.MOD", true);
  const renegade::TextLines lines = tunelore::ModLines(summary_);
  EXPECT_EQ(lines.at(0).str(), "MOD name: \"cosmic drift\"");
  EXPECT_EQ(lines.at(3).str(), "Patterns: 21");
}

// Formats without a real file in Debian's packages, written by their published layouts.
// Samples and instruments agree with the player, which loads the whole module; Length counts
// the orders that are played: not behind the first end mark in these formats, and not an
// order that names a pattern the file lacks.
TEST_F(AllFormatsTest, WrittenModulesAgreeWithTheLibrarysPlayer) {
  struct Case {
    const char* name;
    Bytes bytes;
    const char* line;
    const char* samples;
    const char* player_orders;  // the player's raw count, end marks and strays included
    int patterns;
  };
  const Case cases[] = {
      {"AWAY.FAR", FarandoleModule(), "\"far away\" - FAR, Length 2.  6 samples.", "6", "3", 2},
      {"ULTRA.ULT", UltraTrackerModule(), "\"ultra tune\" - ULT, Length 3.  3 samples.", "3", "5", 3},
      {"SIX.669", Composer669Module(), "\"six six nine\" - 669, Length 2.  2 samples.", "2", "4", 2},
      {"SCREAM.STM", ScreamTracker2Module(), "\"screaming\" - STM, Length 2.  31 samples.", "31", "4", 2},
      {"MULTI.MTM", MultiTrackerModule(), "\"multi tune\" - MTM, Length 3.  2 samples.", "2", "3", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PutFile(c.name, c.bytes);
    EXPECT_EQ(Analyse(c.name, true), c.line);
    EXPECT_EQ(summary_.highest_pattern, c.patterns);
    const auto info = PlayerInfoOfPath(HostPath(c.name));
    ASSERT_FALSE(info.empty()) << "openmpt123 --info gave nothing";
    EXPECT_EQ(info.at("Samples"), c.samples);
    EXPECT_EQ(info.at("Instruments"), "0");
    EXPECT_EQ(info.at("Orders"), c.player_orders);
    EXPECT_EQ(info.at("Patterns"), std::to_string(c.patterns));
  }
}

TEST_F(AllFormatsTest, NamesOfModules) {
  struct Case {
    const char* name;
    bool without, with;
  };
  const Case cases[] = {
      {"SONG    .MOD", true, true}, {"SONG    .S3M", false, true}, {"SONG    .IT", false, true},
      {"SONG.XM", false, true},     {"SONG.669", false, true},     {"song.s3m", false, false},
      {"SONG.ZIP", false, false},   {"SONG", false, false},        {"C:\\A.IT\\SONG", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings_.formats = &tunelore::ModRules();
    EXPECT_EQ(tunelore::NamesModule(program_, c.name), c.without);
    settings_.formats = &tunelore::AllFormatRules();
    EXPECT_EQ(tunelore::NamesModule(program_, c.name), c.with);
  }
}

}  // namespace

namespace {

// tunelore --describe on a file: its standard output and exit code.
std::pair<std::string, int> DescribeAlone(const std::string& host_path, const std::string& form) {
  const support::ProgramRun run =
      support::RunProgram(TUNELORE_BIN, {"--describe" + form, "--all-formats", host_path}, {.cwd = "/"});
  return {run.out + run.err, run.exit_code};
}

}  // namespace

// Every format on its own, as a BBS's upload hook asks: the same lines as in a listing.
TEST_F(AllFormatsTest, DescribedOnTheirOwn) {
  const Bytes mk = CosmicDrift();
  struct Case {
    const char* name;
    Bytes bytes;
    const char* short_line;
    const char* long_lines;
  };
  const Case cases[] = {
      {"SONG.MOD", mk, "\"cosmic drift\" - Length 36.  15 samples.\n",
       "MOD name: \"cosmic drift\"\nSamples : 15\nLength  : 36\nPatterns: 21\n"},
      {"old.mod", SoundtrackerModule(), "\"old tune\" - Length 2.  15 samples.\n",
       "MOD name: \"old tune\"\nSamples : 15\nLength  : 2\nPatterns: 1\n"},
      {"icy.mod", MarkAt1464Module("MTN\0"), "\"icy tune\" - ST26, Length 3.  31 samples.\n",
       "ST26 name: \"icy tune\"\nSamples : 31\nLength  : 3\nPatterns: 3\n"},
      {"Matthias.it", Fixture("gd-matth.it"), "\"Matthias\" - IT, Length 12.  10 samples.\n",
       "IT  name: \"Matthias\"\nSamples : 10\nLength  : 12\nPatterns: 6\n"},
      {"goose in israel.s3m", Fixture("gd-giirm.s3m"), "\"Goose in Israel\" - S3M, Length 9.  24 samples.\n",
       "S3M name: \"Goose in Israel\"\nSamples : 24\nLength  : 9\nPatterns: 12\n"},
      {"INTRO.XM", Fixture("intro.xm"), "\"\" - XM, Length 2.  8 instruments.\n",
       "XM  name: \"\"\nSamples : 6\nLength  : 2\nPatterns: 2\n"},
      {"AWAY.FAR", FarandoleModule(), "\"far away\" - FAR, Length 2.  6 samples.\n",
       "FAR name: \"far away\"\nSamples : 6\nLength  : 2\nPatterns: 2\n"},
      {"ULTRA.ULT", UltraTrackerModule(), "\"ultra tune\" - ULT, Length 3.  3 samples.\n",
       "ULT name: \"ultra tune\"\nSamples : 3\nLength  : 3\nPatterns: 3\n"},
      {"SIX.669", Composer669Module(), "\"six six nine\" - 669, Length 2.  2 samples.\n",
       "669 name: \"six six nine\"\nSamples : 2\nLength  : 2\nPatterns: 2\n"},
      {"SCREAM.STM", ScreamTracker2Module(), "\"screaming\" - STM, Length 2.  31 samples.\n",
       "STM name: \"screaming\"\nSamples : 31\nLength  : 2\nPatterns: 2\n"},
      {"MULTI.MTM", MultiTrackerModule(), "\"multi tune\" - MTM, Length 3.  2 samples.\n",
       "MTM name: \"multi tune\"\nSamples : 2\nLength  : 3\nPatterns: 2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PutFile(c.name, c.bytes);
    EXPECT_EQ(DescribeAlone(HostPath(c.name), ""), std::make_pair(std::string(c.short_line), 0));
    EXPECT_EQ(DescribeAlone(HostPath(c.name), "=short"), std::make_pair(std::string(c.short_line), 0));
    EXPECT_EQ(DescribeAlone(HostPath(c.name), "=long"), std::make_pair(std::string(c.long_lines), 0));
  }
}

// Files that are no module, each with its code and one line on standard error.
TEST_F(AllFormatsTest, WhatIsNotDescribedSaysWhy) {
  PutFile("GARBAGE.IT", Bytes(3000, 0x5A));
  PutFile("NOTES.TXT", Bytes(10, 'x'));
  PutFile("EMPTY.XM", {});
  const std::string folder = HostPath("");
  struct Case {
    std::string path;
    std::string said;
    int code;
  };
  const Case cases[] = {
      {HostPath("GARBAGE.IT"), "tunelore: " + HostPath("GARBAGE.IT") + " is not a module.\n", 111},
      {HostPath("EMPTY.XM"), "tunelore: " + HostPath("EMPTY.XM") + " is not a module.\n", 111},
      {HostPath("NOTES.TXT"),
       "tunelore: " + HostPath("NOTES.TXT") + " is not a module nor a ZIP, ARJ or LZH archive.\n", 111},
      {HostPath("GONE.MOD"),
       "tunelore: " + HostPath("GONE.MOD") + " cannot be read: file not found (DOS error 2).\n", 113},
      {HostPath("GONE.ZIP"),
       "tunelore: " + HostPath("GONE.ZIP") + " cannot be read: file not found (DOS error 2).\n", 113},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const support::ProgramRun run = support::RunProgram(TUNELORE_BIN, {"--describe", "--all-formats", c.path}, {.cwd = "/"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.said);
    EXPECT_EQ(run.exit_code, c.code);
  }
}

// The ways of describing files on their own; the last form named counts.
TEST(TakeOptions, DescribeForms) {
  struct Case {
    std::vector<std::string> words;
    bool describe, describe_long, files_bbs;
    std::string unknown;
  };
  const Case cases[] = {
      {{"--describe", "a.mod"}, true, false, false, ""},
      {{"--describe=short", "a.mod"}, true, false, false, ""},
      {{"a.mod", "--describe=long"}, true, true, false, ""},
      {{"--describe=long", "--describe", "a.mod"}, true, false, false, ""},
      {{"--files-bbs", "--describe=long", "area"}, true, true, true, ""},
      {{"--files-bbs", "area"}, false, false, true, ""},
      {{"--describe=middle", "a.mod"}, false, false, false, "--describe=middle"},
  };
  for (auto c : cases) {
    const auto options = tunelore::TakeOptions(c.words);
    EXPECT_EQ(options.describe, c.describe) << c.words.front();
    EXPECT_EQ(options.describe_long, c.describe_long) << c.words.front();
    EXPECT_EQ(options.files_bbs, c.files_bbs) << c.words.front();
    EXPECT_EQ(options.unknown, c.unknown);
  }
}
