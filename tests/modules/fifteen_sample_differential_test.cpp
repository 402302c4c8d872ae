// tunelore's verdict on modules without a 31-sample signature beside the module library's:
// the MOD rules describe a file exactly where the library loads it as a 15-sample module.
// The bases are real modules of Debian packages, put into the 15-sample layout, and a module
// laid out as Soundtracker wrote them; thousands of changes to their names, volumes,
// finetunes, lengths, loops, orders, patterns and sizes are judged by both.

#include <libopenmpt/libopenmpt.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "modules/fifteen_sample.h"
#include "modules/mod_header.h"
#include "support/fifteen_sample_layout.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ReadFixture(const std::string& name) {
  return support::ReadWholeFile(std::string(MODULE_FIXTURES) + "/" + name);
}

// Words are big-endian: bytes 0x01 0x2C read as 300. PutWord keeps only the low 16 bits of its
// value.
unsigned Word(const Bytes& b, std::size_t at) { return static_cast<unsigned>(b[at]) << 8 | b[at + 1]; }
void PutWord(Bytes& b, std::size_t at, unsigned value) {
  b[at] = static_cast<std::uint8_t>(value >> 8);
  b[at + 1] = static_cast<std::uint8_t>(value);
}
// Where sample k's record starts, k from 0 to 14: behind the 20-byte title, 30 bytes each.
// Record(14) is 440, so the records end at 470, where the song length stands. Inside a record the
// name takes 22 bytes, then come length at +22, finetune at +24, volume at +25, loop start at +26
// and loop length at +28.
std::size_t Record(int k) { return 20 + 30 * static_cast<std::size_t>(k); }

// As Soundtracker wrote one: disk names, lengths in words, loop starts in bytes, a tempo.
Bytes SoundtrackerModule() {
  // The 600-byte header and four patterns of 1024 bytes, 4696 in all and zeroed; the sample data
  // is appended at the end, once the lengths are known.
  Bytes st(600 + 1024 * 4, 0);
  std::copy_n("mod.sunday", 10, st.begin());
  for (int k = 0; k < 15; ++k) {
    const std::string name = "st-01:bass" + std::to_string(k);
    std::copy(name.begin(), name.end(), st.begin() + static_cast<std::ptrdiff_t>(Record(k)));
    // Nine samples of 300 to 620 words; the other six stay empty.
    PutWord(st, Record(k) + 22, k < 9 ? 300 + 40 * k : 0);
    st[Record(k) + 25] = k < 9 ? static_cast<std::uint8_t>(64 - 3 * k) : 0;
    // Only sample 2 loops: from byte 100 for 200 words, so up to byte 500 of its 760. The others
    // get start 0 and length 1.
    PutWord(st, Record(k) + 26, k == 2 ? 100 : 0);
    PutWord(st, Record(k) + 28, k == 2 ? 200 : 1);
  }
  // Six orders are played, and the highest is 3, which matches the four patterns laid out above.
  st[470] = 6;
  st[471] = 120;
  const std::uint8_t orders[] = {0, 1, 2, 3, 1, 2};
  std::copy(std::begin(orders), std::end(orders), st.begin() + 472);
  for (int p = 0; p < 4; ++p)
    for (int row = 0; row < 64; row += 4) {  // a note on every fourth row: sample 1 + row % 9, period 428
      // A row is 16 bytes, four channels of 4, and the note goes into the first channel. Pattern
      // 1, row 4 is at 600 + 1024 + 64 = 1688.
      const std::size_t at = 600 + 1024 * static_cast<std::size_t>(p) + 16 * static_cast<std::size_t>(row);
      const int sample = 1 + row % 9;
      // The sample number is split: bit 0x10 goes into the first byte, the low four bits into the
      // upper half of the third. The period 428 is 0x1AC, its 1 in the first byte and 0xAC in the
      // second.
      st[at] = static_cast<std::uint8_t>(0x01 | (sample & 0x10));
      st[at + 1] = 0xAC;
      st[at + 2] = static_cast<std::uint8_t>((sample & 0x0F) << 4);
    }
  // Lengths count words, so each is doubled: 4140 words give 8280 bytes of sample data and a file
  // of 12976 bytes.
  std::size_t samples = 0;
  for (int k = 0; k < 15; ++k) samples += 2 * Word(st, Record(k) + 22);
  for (std::size_t i = 0; i < samples; ++i) st.push_back(static_cast<std::uint8_t>(i * 7));
  return st;
}

bool LibraryLoadsFifteenSamples(const Bytes& bytes) {
  openmpt_module* module = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
                                                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  // A refused file and one loaded as another format both end as false; only the type "stk" counts
  // as a 15-sample module.
  if (!module) return false;
  // The library hands this string to the caller, so it is compared first and then given back with
  // the library's own free function.
  const char* type = openmpt_module_get_metadata(module, "type");
  const bool fifteen = std::string(type) == "stk";
  openmpt_free_string(type);
  openmpt_module_destroy(module);
  return fifteen;
}

// What AnalyseModule decides without --all-formats: described, or "is not a MOD module.".
bool TuneloreDescribes(const Bytes& bytes) {
  modules::HeaderBlock header{};
  // A file shorter than the header leaves the rest of the block zero.
  std::copy_n(bytes.begin(), std::min(bytes.size(), header.size()), header.begin());
  const modules::ModSummary summary = modules::SummariseHeader(header);
  // The rules get only the leading bytes they judge by, but the size of the whole file beside
  // them.
  const std::size_t judged = std::min(bytes.size(), modules::kFifteenSampleJudgedBytes);
  return !summary.not_mod && modules::TakesFifteenSampleModule(std::span(bytes).first(judged), bytes.size());
}

// The source of all changes. Every choice draws from one generator, so a seed fixes the whole run,
// and a draw added or removed anywhere alters all changes after it.
class Mutator {
 public:
  explicit Mutator(std::uint32_t seed) : random_(seed) {}
  // A number from 0 to n - 1; n must not be 0. The plain remainder gives the same numbers with
  // every standard library, which a standard distribution would not promise.
  std::uint32_t Below(std::uint32_t n) { return random_() % n; }
  template <class T, std::size_t N>
  T Pick(const T (&values)[N]) { return values[Below(N)]; }

  // One change to bytes; says what it did.
  std::string Change(Bytes& b) {
    static constexpr std::uint8_t kNameBytes[] = {0, 0x01, 0x0D, 0x1F, ' ', 'a', 0x7E, 0x7F, 0x80, 0xA0, 0xE9, 0xFF};
    static constexpr unsigned kVolumes[] = {0, 1, 32, 63, 64, 65, 100, 255};
    // Zero stands here three times to be drawn more often, in three of nine picks.
    static constexpr unsigned kFinetunes[] = {0, 0, 0, 1, 7, 8, 15, 16, 255};
    static constexpr unsigned kLengths[] = {0, 1, 2, 50, 1000, 9999, 32767, 32768, 32769, 0xFFFF};
    static constexpr unsigned kSongLengths[] = {0, 1, 2, 6, 64, 127, 128, 129, 255};
    static constexpr unsigned kTempos[] = {0, 1, 120, 127, 220, 221, 255};
    static constexpr unsigned kOrders[] = {0, 1, 2, 3, 4, 5, 10, 40, 62, 63, 64, 65, 127, 128, 200, 255};
    std::ostringstream what;
    const int k = static_cast<int>(Below(15));
    // Sixteen kinds, equally likely; 15 has no case of its own and goes to the default.
    switch (Below(16)) {
      case 0: {  // title bytes
        const std::size_t at = Below(20);
        b[at] = Pick(kNameBytes);
        what << "title[" << at << "]=" << int{b[at]};
        break;
      }
      case 1: {  // sample name bytes
        const std::size_t at = Record(k) + Below(22);
        b[at] = Pick(kNameBytes);
        what << "name byte " << at << "=" << int{b[at]};
        break;
      }
      case 2: {  // many bogus name bytes, near the limits
        // 40 to 59 bytes fill the names from the first record on, 22 to each, so the last one
        // reaches byte 14 of the third name. Up to seven more go into title bytes 12 to 18.
        const std::uint32_t count = 40 + Below(20);
        for (std::uint32_t i = 0; i < count; ++i) b[Record(static_cast<int>(i / 22)) + i % 22] = 0xE9;
        const std::uint32_t in_title = Below(8);
        for (std::uint32_t i = 0; i < in_title; ++i) b[12 + i] = 0x0D;
        what << count << " bogus name bytes, " << in_title << " in the title";
        break;
      }
      case 3:
        b[Record(k) + 25] = static_cast<std::uint8_t>(Pick(kVolumes));
        what << "volume " << k << "=" << int{b[Record(k) + 25]};
        break;
      case 4:
        b[Record(k) + 24] = static_cast<std::uint8_t>(Pick(kFinetunes));
        what << "finetune " << k << "=" << int{b[Record(k) + 24]};
        break;
      case 5:
        // One time in three any 16-bit length, otherwise one from the list of edge values.
        PutWord(b, Record(k) + 22, Below(3) == 0 ? Below(0x10000) : Pick(kLengths));
        what << "length " << k << "=" << Word(b, Record(k) + 22);
        break;
      case 6:
        // The random shift favours small values, which a plain 16-bit draw would rarely give.
        PutWord(b, Record(k) + 26, Below(0x10000) >> Below(16));
        PutWord(b, Record(k) + 28, Below(0x10000) >> Below(16));
        what << "loop " << k << "=" << Word(b, Record(k) + 26) << "+" << Word(b, Record(k) + 28);
        break;
      case 7:
        b[470] = static_cast<std::uint8_t>(Pick(kSongLengths));
        what << "song length " << int{b[470]};
        break;
      case 8:
        b[471] = static_cast<std::uint8_t>(Pick(kTempos));
        what << "tempo " << int{b[471]};
        break;
      case 9: {
        // Half of the draws hit an order that is played, the others any of the 128. A song length
        // of 0 or above 128 counts as 1 here, which keeps the draw's range valid.
        const std::size_t at = Below(2) ? Below(std::max<std::uint32_t>(1, b[470] <= 128 ? b[470] : 1)) : Below(128);
        b[472 + at] = static_cast<std::uint8_t>(Pick(kOrders));
        what << "order " << at << "=" << int{b[472 + at]};
        break;
      }
      case 10: {  // notes of the first pattern naming samples above 15 (or periods above 4095)
        // Mostly 10 to 21 notes, sometimes up to 255. The same note can be drawn twice, so fewer
        // may be changed than the count says.
        const std::uint32_t count = Below(3) == 0 ? Below(256) : 10 + Below(12);
        const std::uint8_t bits = Below(2) ? 0x10 : Pick({0x20, 0x40, 0x80, 0xF0});
        for (std::uint32_t n = 0; n < count; ++n) b[600 + 4 * Below(256)] |= bits;
        what << "first pattern: " << count << " notes |= " << int{bits};
        break;
      }
      case 11: {  // bad notes spread over the played patterns, near the most allowed
        const std::uint32_t total = 380 + Below(260);
        std::uint32_t placed = 0;
        // Fills pattern after pattern: 400 notes take all 256 of pattern 1 and 144 of pattern 2.
        // Only patterns lying wholly inside the file are used, so fewer than total may be placed,
        // and the text reports the number placed.
        for (std::size_t pattern = 1; pattern < 64 && placed < total && 600 + 1024 * (pattern + 1) <= b.size(); ++pattern)
          for (std::size_t n = 0; n < 256 && placed < total; ++n, ++placed) b[600 + 1024 * pattern + 4 * n] |= 0x10;
        what << placed << " bad notes behind the first pattern";
        break;
      }
      case 12: {  // the file's size
        const std::uint32_t how = Below(4);
        if (how == 0) {
          // Sizes on both sides of two borders: the header's end at 600 and the first pattern's
          // end at 1624.
          b.resize(Pick({0u, 1u, 599u, 600u, 1000u, 1623u, 1624u, 2000u, 3000u}));
        } else if (how == 1) {
          b.resize(b.size() - std::min<std::size_t>(b.size(), Below(70000)));
        } else if (how == 2) {
          b.resize(b.size() + Below(70000), static_cast<std::uint8_t>(Below(2) ? 0 : 0x55));
        } else {
          b.resize(1624 + Below(static_cast<std::uint32_t>(std::max<std::size_t>(b.size(), 1624))));
        }
        what << "size " << b.size();
        break;
      }
      case 13: {  // a pattern behind the song, as rips hold them
        const std::size_t at = 64 + Below(64);
        b[472 + at] = static_cast<std::uint8_t>(1 + Below(63));
        what << "hidden order " << at << "=" << int{b[472 + at]};
        break;
      }
      case 14: {  // the first pattern past those played holds notes no pattern holds
        const std::size_t played = std::min<std::size_t>(b[470], 128);
        // One past the highest pattern played, or 0 if none is. With the orders of the
        // Soundtracker layout it is 4, so the changed notes start at 600 + 4096 = 4696.
        std::size_t first_hidden = 0;
        for (std::size_t o = 0; o < played; ++o) first_hidden = std::max<std::size_t>(first_hidden, 1 + b[472 + o]);
        // Counting all 64 patterns and a long first sample, the file then lacks more than 64 KiB.
        b[472 + 100] = 63;
        PutWord(b, Record(0) + 22, 20000);
        const std::uint32_t count = 50 + Below(30);
        const std::uint8_t bits = Pick({0x20, 0x40, 0x80, 0x10});
        const std::size_t begin = 600 + 1024 * first_hidden;
        for (std::uint32_t n = 0; n < count && begin + 4 * n < b.size(); ++n) b[begin + 4 * n] |= bits;
        std::size_t samples = 0;
        for (int s = 0; s < 15; ++s) samples += 2 * Word(b, Record(s) + 22);
        // Cut to a size that still holds the hidden pattern and a random part of the sample bytes;
        // the file never grows here. The 1 added lets the cut keep all sample bytes.
        b.resize(std::min(b.size(), begin + 1024 + Below(static_cast<std::uint32_t>(samples + 1))));
        what << "hidden pattern " << first_hidden << ": " << count << " notes |= " << int{bits} << ", size " << b.size();
        break;
      }
      default: {  // exactly the size of all patterns and samples, or near it
        // The highest of all 128 orders counts, played or not, since a file may hold patterns its
        // song never reaches.
        std::size_t size = 600 + 1024 * (1 + *std::max_element(b.begin() + 472, b.begin() + 600));
        // A length of one word counts as 2 bytes or as none, at random, so both ways of sizing an
        // empty sample occur.
        for (int s = 0; s < 15; ++s) size += 2 * Word(b, Record(s) + 22) - (Word(b, Record(s) + 22) == 1 ? 2 * Below(2) : 0);
        // Together these two move the size by -2 to +2 bytes and leave it exact in six of sixteen
        // draws.
        size += Pick({0, 0, 1, 2});
        size -= Pick({0, 0, 1, 2});
        b.resize(size, 0);
        what << "size " << size;
        break;
      }
    }
    return what.str();
  }

 private:
  std::mt19937 random_;
};

TEST(FifteenSampleDifferential, MatchesTheModuleLibrary) {
  struct Base {
    std::string name;
    Bytes bytes;
  };
  const std::vector<Base> bases = {
      {"corpses.mod", support::AsFifteenSamples(ReadFixture("corpses.mod"))},
      {"android-commando_hiscore.mod", support::AsFifteenSamples(ReadFixture("android-commando_hiscore.mod"))},
      {"AnarchyMenu1.mod", support::AsFifteenSamples(ReadFixture("AnarchyMenu1.mod"))},
      {"Soundtracker layout", SoundtrackerModule()},
  };
  for (const Base& base : bases) {
    // Changes to the first pattern write as far as byte 1620, so each base must reach beyond that
    // pattern.
    ASSERT_GT(base.bytes.size(), 1624u) << base.name;
    // Both sides must accept the unchanged base; otherwise its changed copies would mostly compare
    // two refusals.
    EXPECT_TRUE(LibraryLoadsFifteenSamples(base.bytes)) << base.name;
    EXPECT_TRUE(TuneloreDescribes(base.bytes)) << base.name;
  }

  Mutator mutator(20270102);
  int judged = 0, described = 0, long_layout = 0;
  std::vector<std::string> disagreements;
  for (int i = 0; i < 12000; ++i) {
    // The bases take turns, 3000 rounds each, and every round changes a fresh copy, so nothing
    // carries over from the round before.
    const Base& base = bases[static_cast<std::size_t>(i) % bases.size()];
    Bytes bytes = base.bytes;
    std::string what = base.name;
    const std::uint32_t changes = 1 + mutator.Below(3);
    // The text collects every change made, so a disagreement can be understood from its message
    // alone.
    for (std::uint32_t c = 0; c < changes; ++c) what += "; " + mutator.Change(bytes);
    modules::HeaderBlock header{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), header.size()), header.begin());
    if (modules::SummariseHeader(header).layout == 2) {  // a 31-sample signature in the patterns
      ++long_layout;
      continue;
    }
    ++judged;
    const bool ours = TuneloreDescribes(bytes), library = LibraryLoadsFifteenSamples(bytes);
    described += ours;
    if (ours != library)
      disagreements.push_back(what + (ours ? ": described, the library does not load it"
                                           : ": not described, the library loads it"));
  }
  // Disagreements are gathered and shown together, since several in a row often point to one rule.
  std::string listed;
  for (const std::string& d : disagreements) listed += d + "\n";
  EXPECT_TRUE(disagreements.empty()) << disagreements.size() << " disagreements:\n" << listed;
  EXPECT_GE(judged, 10000);
  // Both verdicts are common, so both sides of every check are tried.
  EXPECT_GT(described, judged / 5);
  // With 12000 judged, between 2400 and 9600 must be described; a mutator that almost always or
  // almost never spoils a file fails here.
  EXPECT_LT(described, judged * 4 / 5);
  // Skipped files are not compared at all, so their number is kept small.
  EXPECT_LT(long_layout, 100);
}

}  // namespace
