// Opening files in a directory of 50,000 entries stored in lower case: by their exact host
// names, and by the capitals a DOS configuration holds. The second must stay close to the
// first (the directory's listing is cached, not read again per open).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "dos/dos.h"
#include "support/temp_folder.h"

namespace {

constexpr int kFiles = 50'000;

class BigDirectory {
 public:
  BigDirectory() {
    std::filesystem::create_directories(root_ + "/bbs/files");
    for (int i = 0; i < kFiles; ++i) std::ofstream(root_ + "/bbs/files/" + Name(i, "sng", "mod"));
    dos::DriveMap drives;
    drives.Map('C', root_);
    dos_ = std::move(*dos::Dos::Start(drives, root_));
  }

  static std::string Name(int i, const char* stem, const char* ext) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%05d.%s", stem, i, ext);
    return name;
  }
  dos::Dos& dos() { return *dos_; }

 private:
  support::TempFolder folder_;
  std::string root_ = folder_.path().string();
  std::unique_ptr<dos::Dos> dos_;
};

BigDirectory& Directory() {
  static BigDirectory directory;
  return directory;
}

void OpenEach(benchmark::State& state, const char* dir, const char* stem, const char* ext) {
  dos::Dos& dos = Directory().dos();
  int i = 0;
  for (auto _ : state) {
    dos::Result<dos::File> file = dos.Open(dir + BigDirectory::Name(i, stem, ext));
    if (!file) state.SkipWithError("open failed");
    i = (i + 7919) % kFiles;
  }
}

void BM_OpenExactName(benchmark::State& state) { OpenEach(state, "\\bbs\\files\\", "sng", "mod"); }
void BM_OpenInCapitals(benchmark::State& state) { OpenEach(state, "\\BBS\\FILES\\", "SNG", "MOD"); }

void BM_FindAll(benchmark::State& state) {
  dos::Dos& dos = Directory().dos();
  for (auto _ : state) benchmark::DoNotOptimize(dos.Find("\\BBS\\FILES\\*.*", dos::attr::kArchive));
}

BENCHMARK(BM_OpenExactName);
BENCHMARK(BM_OpenInCapitals);
BENCHMARK(BM_FindAll)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
