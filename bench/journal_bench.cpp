// The journal's cost: a mode-2 walk over a listing of 10,000 plain modules, with every record
// write going through the journal and with the journal left out, measured by turns in one
// process. Two listings: entries with an empty description (one listing record written per
// entry) and entries that get a new EXTENDED.DAT record (two records written per entry).
// Goal: the walk with the journal takes at most 1.10 times the walk without it. Each figure is
// the best of the rounds, in processor time (user and system: the machine may be busy with
// other work, and the sync at the end waits for the disk alike in both); wall time beside.

#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dos/dos.h"
#include "harness/program_harness.h"
#include "support/temp_folder.h"
#include "tunelore/choose_layouts.h"
#include "renegade/layout_detection.h"
#include "tunelore/program.h"
#include "tunelore/walk.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kEntries = 10000;
constexpr int kRounds = 21;
constexpr std::size_t kDirSize = 146;
constexpr std::size_t kExtendedSize = 204;

void PutText(Bytes& bytes, std::size_t offset, const std::string& text) {
  bytes[offset] = static_cast<std::uint8_t>(text.size());
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset) + 1);
}

class Bbs {
 public:
  explicit Bbs(bool described) {
    for (const char* folder : {"DATA", "FILES", "TL/temp"}) std::filesystem::create_directories(root_ + "/" + folder);
    Bytes module(1087, 0);
    std::copy_n("a tune", 6, module.begin());
    for (int k = 0; k < 15; ++k) module[45 + 30 * k] = 64;
    module[950] = 36;
    std::copy_n("M.K.", 4, module.begin() + 1080);
    listing_.assign(kEntries * kDirSize, 0);
    for (int i = 0; i < kEntries; ++i) {
      char file[32];
      std::snprintf(file, sizeof file, "T%05d  .MOD", i);
      Bytes record(kDirSize, 0);
      PutText(record, 0, file);
      if (described) PutText(record, 13, "Uploaded text");
      std::fill(record.begin() + 131, record.begin() + 135, 0xFF);  // no extended record
      PutText(record, 120, "12/24/26");
      std::copy(record.begin(), record.end(), listing_.begin() + static_cast<std::ptrdiff_t>(i * kDirSize));
      std::snprintf(file, sizeof file, "/FILES/t%05d.mod", i);
      support::WriteBytes(root_ + file, module);
    }
    extended_.assign(3 * kExtendedSize, 0);
    Reset();
    dos::DriveMap drives;
    drives.Map('C', root_);
    dos_ = std::move(*dos::Dos::Start(drives, root_ + "/TL/temp"));
    // Let the folders' timestamps settle, as on a BBS whose files were not just made.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  void Reset() {
    support::WriteBytes(root_ + "/DATA/MODS.DIR", listing_);
    support::WriteBytes(root_ + "/DATA/EXTENDED.DAT", extended_);
  }

  struct Took {
    double cpu;
    double wall;
  };

  // One mode-2 walk, in seconds.
  Took Walk(bool journal) {
    Reset();
    tunelore_test::ProgramHarness run(*dos_);
    run.settings.config.Set(common::ConfigText::kDataPath, "C:\\DATA\\");
    run.settings.process_mode = tunelore::ProcessMode(2);
    tunelore::Program& program = run.program();
    program.paths.start_dir = "C:\\TL";
    program.paths.temp_dir = "C:\\TL\\temp";
    const tunelore::FileArea area{"", "MODS.DIR", "C:\\FILES\\", ""};
    tunelore::ChooseLayouts(program, area);
    tunelore::StartTexts(program, program.layouts.extended);
    if (journal) program.journal = dos::Journal(std::move(*dos_->Create("C:\\TL\\TUNELORE.JNL")), "C:\\TL\\TUNELORE.JNL");
    const double cpu_start = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    tunelore::WalkListing(program, area);
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    return {CpuSeconds() - cpu_start, wall.count()};
  }

  static double CpuSeconds() {
    struct timespec now {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  }

 private:
  support::TempFolder folder_;
  std::string root_ = folder_.path().string();
  Bytes listing_;
  Bytes extended_;
  std::unique_ptr<dos::Dos> dos_;
};

}  // namespace

int main() {
  std::printf("| Listing | entries | without journal ms | with journal ms | ratio (goal <= 1.10) "
              "| wall ms without / with |\n");
  std::printf("|---|---:|---:|---:|---:|---:|\n");
  bool met = true;
  for (bool described : {false, true}) {
    Bbs bbs(described);
    bbs.Walk(false);  // warm the page cache and the DOS layer's name cache
    Bbs::Took without{1e9, 1e9};
    Bbs::Took with{1e9, 1e9};
    auto best = [](Bbs::Took& so_far, Bbs::Took now) {
      so_far = {std::min(so_far.cpu, now.cpu), std::min(so_far.wall, now.wall)};
    };
    for (int round = 0; round < kRounds; ++round) {
      // By turns, each first every other round.
      const bool journal_first = round % 2 == 1;
      best(journal_first ? with : without, bbs.Walk(journal_first));
      best(journal_first ? without : with, bbs.Walk(!journal_first));
    }
    const double ratio = with.cpu / without.cpu;
    met = met && ratio <= 1.10;
    std::printf("| %s | %d | %.1f | %.1f | %.3f | %.1f / %.1f |\n",
                described ? "descriptions, a new extended record each" : "empty descriptions",
                kEntries, without.cpu * 1000, with.cpu * 1000, ratio, without.wall * 1000, with.wall * 1000);
  }
  std::printf("%s\n", met ? "Goal met." : "GOAL MISSED: the journal costs more than 10%.");
  return 0;
}
