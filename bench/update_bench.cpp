// One module's analysis and description update, per process mode and starting state, against
// a floor that makes the same system calls by hand: open, read 1087 bytes and close the
// module; write the listing record; for the cases that use EXTENDED.DAT, open it, size it
// when a record is added, read or write one record, close it. Files stay in the page cache.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dos/dos.h"
#include "harness/program_harness.h"
#include "support/temp_folder.h"
#include "tunelore/description_update.h"
#include "tunelore/program.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::array<const char*, 4>;

constexpr std::int32_t kEntry = 1;
constexpr std::size_t kExtendedCount = 3;
constexpr const char* kSummary = "\"cosmic drift\" - Length 36.  15 samples.";

enum class ExtendedUse { kNone, kRewrite, kAdd };

struct Scene {
  const char* name;
  std::uint8_t mode;
  const char* description;
  std::int32_t pointer;  // -1 or 2
  Lines lines;           // of record 2
  bool writes_listing;
  ExtendedUse extended;
};

const Lines kFull = {"a", "b", "c", "d"};
const Lines kNone = {"", "", "", ""};
const Scene kScenes[] = {
    {"mode0", 0, "", -1, kNone, false, ExtendedUse::kNone},
    {"mode1_empty_description", 1, "", -1, kNone, true, ExtendedUse::kNone},
    {"mode1_new_extended", 1, "other", -1, kNone, true, ExtendedUse::kAdd},
    {"mode1_summary_present", 1, "other", 2, {"a", kSummary, "", ""}, false, ExtendedUse::kRewrite},
    {"mode2_same_description", 2, kSummary, -1, kNone, false, ExtendedUse::kNone},
    {"mode2_four_full_lines", 2, "other", 2, kFull, false, ExtendedUse::kRewrite},
    {"mode3", 3, "other", -1, kNone, true, ExtendedUse::kNone},
    {"mode4_new_extended", 4, "other", -1, kNone, true, ExtendedUse::kAdd},
    {"mode4_existing", 4, "other", 2, kFull, false, ExtendedUse::kRewrite},
};

void PutText(std::span<std::uint8_t> field, std::string_view text) {
  field[0] = static_cast<std::uint8_t>(text.size());
  std::copy(text.begin(), text.end(), field.begin() + 1);
}

// A data directory on drive C: with the listing, EXTENDED.DAT and the example module.
class Bbs {
 public:
  Bbs() {
    dos::DriveMap drives;
    drives.Map('C', root_);
    dos_ = std::move(*dos::Dos::Start(drives, root_));
    harness_ = std::make_unique<tunelore_test::ProgramHarness>(*dos_);
    harness_->settings.config.Set(common::ConfigText::kDataPath, "C:\\");

    Bytes module(1087, 0);
    std::copy_n("cosmic drift", 12, module.begin());
    for (int k = 0; k < 15; ++k) module[45 + 30 * k] = 64;
    module[950] = 36;
    module[952 + 10] = 21;
    std::copy_n("M.K.", 4, module.begin() + 1080);
    support::WriteBytes(Host("SONG.MOD"), module);
  }

  std::string Host(const std::string& name) const { return root_ + "/" + name; }
  tunelore::Program& program() { return harness_->program(); }
  const tunelore::FileArea& area() const { return area_; }
  dos::Dos& dos() { return *dos_; }

  // Lays the scene's files down and returns the listing record as the walk reads it.
  renegade::DirRecord Prepare(const Scene& scene) {
    Bytes listing(3 * 146, 0);
    renegade::DirRecord entry;
    PutText(entry.bytes().subspan(0, 13), "SONG    .MOD");
    entry.SetDescription(scene.description);
    entry.SetExtendedPointer(scene.pointer);
    std::copy(entry.bytes().begin(), entry.bytes().end(), listing.begin() + 146 * kEntry);
    support::WriteBytes(Host("MODS.DIR"), listing);
    ResetExtended(scene);
    harness_->settings.process_mode = tunelore::ProcessMode(scene.mode);
    // A BBS's data folder has not just been made: let its timestamps settle, so the DOS layer
    // trusts what it has read of it, as it does in a real run.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return entry;
  }
  void ResetExtended(const Scene& scene) {
    Bytes extended(kExtendedCount * 204, 0);
    for (int n = 0; n < 4; ++n) PutText(std::span(extended).subspan(2 * 204 + 51 * n, 51), scene.lines[n]);
    support::WriteBytes(Host("EXTENDED.DAT"), extended);
  }

 private:
  support::TempFolder folder_;
  std::string root_ = folder_.path().string();
  std::unique_ptr<dos::Dos> dos_;
  std::unique_ptr<tunelore_test::ProgramHarness> harness_;
  const tunelore::FileArea area_{"", "MODS.DIR", "", ""};
};

// A scene that adds a record grows EXTENDED.DAT by two records; it is cut back untimed.
void CutBack(benchmark::State& state, Bbs& bbs, const Scene& scene) {
  if (scene.extended != ExtendedUse::kAdd) return;
  state.PauseTiming();
  if (::truncate(bbs.Host("EXTENDED.DAT").c_str(), kExtendedCount * 204) != 0)
    state.SkipWithError("EXTENDED.DAT cannot be cut back");
  state.ResumeTiming();
}

void Tunelore(benchmark::State& state, Bbs& bbs, const Scene& scene) {
  tunelore::Program& program = bbs.program();
  const renegade::DirRecord read = bbs.Prepare(scene);
  dos::RecordFile listing(std::move(*bbs.dos().Open("C:\\MODS.DIR")), read.size());
  renegade::DirRecord record = read;
  const tunelore::Entry entry{bbs.area(), listing, kEntry, record};
  for (auto _ : state) {
    record = read;
    tunelore::ProcessModule(program, entry, "C:\\SONG.MOD");
    CutBack(state, bbs, scene);
  }
}

void Floor(benchmark::State& state, Bbs& bbs, const Scene& scene) {
  renegade::DirRecord record = bbs.Prepare(scene);
  const std::string module_path = bbs.Host("SONG.MOD");
  const std::string extended_path = bbs.Host("EXTENDED.DAT");
  const int listing = ::open(bbs.Host("MODS.DIR").c_str(), O_RDWR);
  std::array<std::uint8_t, 1087> header;
  std::array<std::uint8_t, 204> extended_record{};
  for (auto _ : state) {
    const int module = ::open(module_path.c_str(), O_RDWR);
    benchmark::DoNotOptimize(::pread(module, header.data(), header.size(), 0));
    if (scene.extended == ExtendedUse::kRewrite) {
      const int extended = ::open(extended_path.c_str(), O_RDWR);
      benchmark::DoNotOptimize(::pread(extended, extended_record.data(), 204, 2 * 204));
      benchmark::DoNotOptimize(::pwrite(extended, extended_record.data(), 204, 2 * 204));
      ::close(extended);
    } else if (scene.extended == ExtendedUse::kAdd) {
      const int extended = ::open(extended_path.c_str(), O_RDWR);
      struct stat info;
      ::fstat(extended, &info);
      const off_t index = info.st_size / 204 + 1;
      benchmark::DoNotOptimize(::pwrite(extended, extended_record.data(), 204, index * 204));
      benchmark::DoNotOptimize(::pwrite(listing, record.bytes().data(), 146, 146 * kEntry));
      ::close(extended);
    }
    if (scene.writes_listing && scene.extended != ExtendedUse::kAdd)
      benchmark::DoNotOptimize(::pwrite(listing, record.bytes().data(), 146, 146 * kEntry));
    ::close(module);
    CutBack(state, bbs, scene);
  }
  ::close(listing);
}

}  // namespace

int main(int argc, char** argv) {
  Bbs bbs;
  for (const Scene& scene : kScenes) {
    benchmark::RegisterBenchmark((std::string("Floor/") + scene.name).c_str(),
                                 [&](benchmark::State& state) { Floor(state, bbs, scene); });
    benchmark::RegisterBenchmark((std::string("Tunelore/") + scene.name).c_str(),
                                 [&](benchmark::State& state) { Tunelore(state, bbs, scene); });
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
