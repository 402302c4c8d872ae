// Power cuts without pulling plugs. A whole run is recorded through the DOS layer's write seam:
// every write, size change and sync that reaches a file, in order. A cut at any point keeps
// what each file had at its last sync before it; of each write after that, the cut keeps all,
// none or some of its 512-byte sectors. The next start then runs on what the cut kept, and
// every entry must hold its listing record and its text either as they were or as the whole
// run left them (the two together, the entries done in walk order), with the backup whole
// wherever a data file has changed.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "crt/console.h"
#include "crt/memory_display.h"
#include "dos/dos.h"
#include "harness/program_harness.h"
#include "bbs_of_every_generation.h"
#include "renegade_fixture.h"
#include "support/temp_folder.h"
#include "tunelore/driver.h"

namespace {

using renegade_test::Bytes;
using namespace bbs_test;

constexpr std::size_t kSector = 512;
// Each point of a run is cut this many ways: all dropped, all kept, and torn at random.
constexpr int kWaysPerPoint = 9;

// ---- The recording and the cut ------------------------------------------------------------

struct DiskEvent {
  enum Kind { kWrite, kResize, kSync } kind;
  dos::FileIdentity file;
  std::uint64_t offset = 0;  // of a write; the size of a resize
  Bytes bytes;
};

class DiskRecorder : public dos::WriteFaults {
 public:
  std::size_t Reaching(std::size_t size) override { return size; }
  void Cut() override {}
  void Wrote(dos::FileIdentity file, std::uint64_t offset, std::span<const std::uint8_t> bytes) override {
    events.push_back({DiskEvent::kWrite, file, offset, Bytes(bytes.begin(), bytes.end())});
  }
  void Resized(dos::FileIdentity file, std::uint64_t size) override {
    events.push_back({DiskEvent::kResize, file, size, {}});
  }
  void Synced(dos::FileIdentity file) override { events.push_back({DiskEvent::kSync, file, 0, {}}); }

  std::vector<DiskEvent> events;
};

struct ByIdentity {
  bool operator()(const dos::FileIdentity& a, const dos::FileIdentity& b) const {
    return a.device != b.device ? a.device < b.device : a.inode < b.inode;
  }
};
using Disk = std::map<dos::FileIdentity, Bytes, ByIdentity>;

void Put(Bytes& file, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (file.size() < offset + bytes.size()) file.resize(offset + bytes.size(), 0);
  std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
}

// What the disk holds after a cut before event cut: each file as its last sync before the cut
// left it, and of every later write all (way 1), none (way 0) or, chosen by random, all, none
// or some of its sectors.
Disk CutAt(const std::vector<DiskEvent>& events, std::size_t cut, const Disk& before, int way, std::mt19937& random) {
  std::map<dos::FileIdentity, std::size_t, ByIdentity> last_sync;
  for (std::size_t i = 0; i < cut; ++i)
    if (events[i].kind == DiskEvent::kSync) last_sync[events[i].file] = i;
  Disk disk = before;
  for (std::size_t i = 0; i < cut; ++i) {
    const DiskEvent& event = events[i];
    if (event.kind == DiskEvent::kSync) continue;
    Bytes& file = disk[event.file];
    const auto synced = last_sync.find(event.file);
    const bool on_disk = synced != last_sync.end() && i < synced->second;
    int fate = on_disk ? 1 : way < 2 ? way : static_cast<int>(random() % 3);  // 0 none, 1 all, 2 torn
    if (event.kind == DiskEvent::kResize) {
      if (fate != 0) file.resize(event.offset, 0);
      continue;
    }
    if (fate == 0) continue;
    if (fate == 1) {
      Put(file, event.offset, event.bytes);
      continue;
    }
    for (std::uint64_t at = event.offset; at < event.offset + event.bytes.size();) {
      const std::uint64_t end = std::min<std::uint64_t>((at / kSector + 1) * kSector, event.offset + event.bytes.size());
      if (random() % 2) Put(file, at, std::span(event.bytes).subspan(at - event.offset, end - at));
      at = end;
    }
  }
  return disk;
}

// ---- The runs --------------------------------------------------------------------------

// Every screen shown when the program paused, rows of 80 one after the other.
class ScreensAtPauses : public host::ManualClock {
 public:
  void Wait(std::chrono::milliseconds) override {
    for (int y = 1; y <= crt::kRows; ++y)
      for (int x = 1; x <= crt::kColumns; ++x) said += static_cast<char>(console->CellAt(x, y).ch);
  }
  crt::Console* console = nullptr;
  std::string said;
};

class PowerCutTest : public ::testing::Test {
 protected:
  // A run of MODS.DIR in mode over the folder as drive C:, recorded by faults where given.
  // Gives the screen when it stopped, empty when it ran to its end.
  std::string Run(std::uint8_t mode, dos::WriteFaults* faults) {
    dos::DriveMap drives;
    drives.Map('C', folder_.path().string());
    std::unique_ptr<dos::Dos> dos = std::move(*dos::Dos::Start(drives, folder_.path().string()));
    if (faults) dos->InjectFaults(faults);
    crt::MemoryDisplay display;
    ScreensAtPauses clock;
    crt::Console console(display, clock);
    clock.console = &console;
    tunelore_test::ProgramHarness run(*dos, console);
    run.settings.process_mode = tunelore::ProcessMode(mode);
    // Small groups and a small journal: a run of thirty entries syncs, writes and starts its
    // journal afresh many times over.
    run.settings.journal_limits = {3, std::int64_t{1} << 62, 4096};
    run.ReadConfig();
    std::string stopped;
    try {
      tunelore::RunTunelore(run.program(), "MODS.DIR");
    } catch (const tunelore::Stop& stop) {
      stopped = "stopped with exit code " + std::to_string(stop.exit_code);
    } catch (const dos::IoFailure& failure) {
      stopped = dos::IoErrorReport(failure.error, failure.operation, failure.file);
    }
    said_ = clock.said;
    if (stopped.empty()) return stopped;
    for (int y = 1; y <= crt::kRows; ++y) {
      for (int x = 1; x <= crt::kColumns; ++x) stopped += static_cast<char>(console.CellAt(x, y).ch);
      stopped += "\n";
    }
    return stopped;
  }

  dos::FileIdentity IdentityOf(const std::string& name) {
    struct stat status {};
    EXPECT_EQ(::stat((folder_ / name).c_str(), &status), 0) << name;
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  }

  // The whole of one run cut at every point, each point kWaysPerPoint ways; gives the count
  // of cuts made.
  int CutEverywhere(const Layout& layout, std::uint8_t mode);

  // The test's folder in memory where the host has a folder there: the runs sync often.
  support::TempFolder folder_{std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                         : std::filesystem::temp_directory_path()};
  std::string said_;  // the screens at the pauses of the last run
};

int PowerCutTest::CutEverywhere(const Layout& layout, std::uint8_t mode) {
  const support::TempFolder& folder = folder_;
  std::filesystem::remove_all(folder / "backup");
  std::filesystem::remove_all(folder / "temp");
  const Bbs old_bbs = LayDown(folder, layout);
  Disk before;
  const dos::FileIdentity listing = IdentityOf("MODS.DIR");
  const dos::FileIdentity texts = IdentityOf(layout.texts_file);
  before[listing] = old_bbs.listing;
  before[texts] = old_bbs.texts;

  DiskRecorder recorder;
  const std::string whole_run = Run(mode, &recorder);
  EXPECT_EQ(whole_run, "");
  const Bbs new_bbs{folder.ReadBytes("MODS.DIR"), folder.ReadBytes(layout.texts_file)};
  const dos::FileIdentity backup_listing = IdentityOf("backup/MODS.DIR");
  const dos::FileIdentity backup_texts = IdentityOf(std::string("backup/") + layout.texts_file);
  std::optional<dos::FileIdentity> journal;
  for (const DiskEvent& event : recorder.events)
    if (!journal && event.kind == DiskEvent::kWrite && !(event.file == listing) && !(event.file == texts) &&
        !(event.file == backup_listing) && !(event.file == backup_texts))
      journal = event.file;
  if (!journal) {
    ADD_FAILURE() << "no journal was written";
    return 0;
  }
  std::vector<EntryState> old_states, new_states;
  int changed = 0;
  for (int i = 0; i < kEntries; ++i) {
    old_states.push_back(StateOf(layout, old_bbs, i));
    new_states.push_back(StateOf(layout, new_bbs, i));
    changed += old_states.back() != new_states.back();
  }
  EXPECT_GT(changed, kEntries / 2) << "the mode changed too little to cut";

  int cuts = 0;
  for (std::size_t cut = 0; cut <= recorder.events.size(); ++cut) {
    for (int way = 0; way < kWaysPerPoint; ++way) {
      ++cuts;
      std::mt19937 random(static_cast<std::uint32_t>(cut * kWaysPerPoint + way));
      Disk disk = CutAt(recorder.events, cut, before, way, random);
      const std::string where = "cut before event " + std::to_string(cut) + " of " +
                                std::to_string(recorder.events.size()) + ", way " + std::to_string(way);
      // No lost backup: where a data file has changed, its backup copy is the file as it was.
      if (disk[listing] != old_bbs.listing || disk[texts] != old_bbs.texts) {
        if (disk[backup_listing] != old_bbs.listing || disk[backup_texts] != old_bbs.texts) {
          ADD_FAILURE() << where << ": a data file has changed, but its backup is not whole";
          return cuts;
        }
      }
      // The next start, on what the cut kept.
      std::filesystem::remove_all(folder / "backup");
      std::filesystem::remove_all(folder / "temp");
      folder.WriteBytes("MODS.DIR", disk[listing]);
      folder.WriteBytes(layout.texts_file, disk[texts]);
      std::filesystem::remove(folder / "TUNELORE.JNL");
      if (disk.count(*journal)) folder.WriteBytes("TUNELORE.JNL", disk[*journal]);
      const std::string next_start = Run(0, nullptr);
      if (!next_start.empty()) {
        ADD_FAILURE() << where << ": the next start " << next_start;
        return cuts;
      }
      const Bbs after{folder.ReadBytes("MODS.DIR"), folder.ReadBytes(layout.texts_file)};
      bool done = true;  // the entries so far are those the run finished
      for (int i = 0; i < kEntries; ++i) {
        const EntryState now = StateOf(layout, after, i);
        const bool is_old = now == old_states[i];
        const bool is_new = now == new_states[i];
        if (!is_old && !is_new) {
          ADD_FAILURE() << where << ": entry " << i << " holds neither its old record and text nor its new ones";
          return cuts;
        }
        if (old_states[i] == new_states[i]) continue;
        if (is_new && !done) {
          ADD_FAILURE() << where << ": entry " << i << " is done, but an entry before it is not";
          return cuts;
        }
        done = is_new;
      }
      // Texts are only ever appended to a .EXT file.
      if (layout.generation == Generation::kToday &&
          (after.texts.size() < old_bbs.texts.size() ||
           !std::equal(old_bbs.texts.begin(), old_bbs.texts.end(), after.texts.begin()))) {
        ADD_FAILURE() << where << ": MODS.EXT's old texts changed";
        return cuts;
      }
      // A journal that a cut left is replayed whole, no unit left; it is moved aside only
      // where the cut tore its first entry, which no record was written from.
      const bool moved_aside = folder.Exists("TUNELORE.JNL.bad");
      const bool torn_first = said_.find("was not replayed: its first entry") != std::string::npos ||
                              said_.find("was not replayed: the checksum of its first entry") != std::string::npos ||
                              said_.find("was not replayed: it does not start with an entry") != std::string::npos;
      if ((moved_aside && !torn_first) || said_.find("changed after") != std::string::npos) {
        ADD_FAILURE() << where << ": the journal was not replayed whole\n" << said_;
        return cuts;
      }
      if (moved_aside) std::filesystem::remove(folder / "TUNELORE.JNL.bad");
    }
  }
  return cuts;
}

TEST_F(PowerCutTest, EveryCutLeavesEachEntryOldOrNewAndTheBackupWhole) {
  int cuts = 0;
  for (const Layout& layout : kLayouts) {
    for (std::uint8_t mode = 1; mode <= 4; ++mode) {
      SCOPED_TRACE(std::string(layout.name) + ", mode " + std::to_string(mode));
      cuts += CutEverywhere(layout, mode);
      if (HasFailure()) return;
    }
  }
  EXPECT_GE(cuts, 10000);
  RecordProperty("cuts", cuts);
}

}  // namespace
