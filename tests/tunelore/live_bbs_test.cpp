// Renegade beside the run: whole runs in modes 1 to 4 over a BBS of every generation, during
// which a writer process appends uploads exactly as Renegade does (the text at the end of the
// area's .EXT file or a record at the end of EXTENDED.DAT, then a listing record pointing at
// it). It writes at moments the run's own progress chooses: while an archiver runs (the
// fake archiver waits for the writer) and while the screen pauses. After each run every
// upload's record and text are whole and every walked entry names its own text, as a run
// without uploads leaves it. At each archiver start the files already hold every entry the
// run has finished: the archiver compares them before it unpacks.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bbs_of_every_generation.h"
#include "crt/console.h"
#include "crt/memory_display.h"
#include "dos/dos.h"
#include "host/manual_clock.h"
#include "support/temp_folder.h"
#include "tunelore/driver.h"
#include "tunelore/load_config.h"

namespace {

using namespace bbs_test;

constexpr int kSeedsPerMode = 84;  // 3 generations x 4 modes x 84: 1,008 runs

// Entry i is packed in a ZIP (every fifth, from the second) or a text the run cannot process
// (every seventh, from the fourth: it pauses); the others are plain modules.
bool Packed(int i) { return i % 5 == 1; }
bool Unprocessable(int i) { return !Packed(i) && i % 7 == 3; }

std::string Stem(int i) { return "SONG" + std::string(i < 10 ? "0" : "") + std::to_string(i); }

// The bytes of a listing record without its pointer to a text (which uploads move).
Bytes WithoutPointer(const Layout& layout, Bytes record) {
  const std::size_t at = layout.generation == Generation::kToday ? 117 : layout.generation == Generation::kY2k ? 133 : 131;
  const std::size_t size = layout.generation == Generation::kToday ? 6 : 4;
  std::fill_n(record.begin() + static_cast<std::ptrdiff_t>(at), size, std::uint8_t{0});
  return record;
}

// One upload as Renegade appends it: its text where the texts' file ends, then its listing
// record, pointing at it, where the listing ends. Made in a process of its own.
struct Upload {
  Bytes record;
  Bytes text;
};

Upload MakeUpload(const Layout& layout, int number) {
  Upload upload;
  upload.record.assign(layout.listing_record, 0);
  PutText(upload.record, 0, "UP" + std::to_string(1000 + number) + ".ZIP");
  PutText(upload.record, 13, "A user's upload " + std::to_string(number));
  const std::vector<std::string> lines{"upload " + std::to_string(number) + " first line", "and its second"};
  if (layout.generation == Generation::kToday) {
    PutText(upload.record, 76, "A USER");
    for (const std::string& line : lines) {
      upload.text.push_back(static_cast<std::uint8_t>(line.size()));
      upload.text.insert(upload.text.end(), line.begin(), line.end());
    }
  } else {
    PutText(upload.record, 83, "A USER");
    PutText(upload.record, 120, layout.generation == Generation::kY2k ? "01/02/2027" : "01/02/27");
    upload.text.assign(layout.text_record, 0);
    for (std::size_t n = 0; n < lines.size(); ++n) PutText(upload.text, n * 51, lines[n]);
  }
  return upload;
}

// Appends upload as Renegade does, into the BBS in folder.
bool AppendAsRenegade(const std::filesystem::path& folder, const Layout& layout, Upload upload) {
  const int texts = ::open((folder / layout.texts_file).c_str(), O_RDWR);
  const int listing = ::open((folder / "MODS.DIR").c_str(), O_RDWR);
  if (texts < 0 || listing < 0) return false;
  const off_t size = ::lseek(texts, 0, SEEK_END);
  off_t at = size;
  if (layout.generation == Generation::kToday) {
    PutNumber(upload.record, 117, static_cast<std::int64_t>(size) + 1, 4);
    PutNumber(upload.record, 121, static_cast<std::int64_t>(upload.text.size()), 2);
  } else {
    // A typed file's size counts whole records; the new one goes at that count.
    const off_t count = size / static_cast<off_t>(layout.text_record);
    at = count * static_cast<off_t>(layout.text_record);
    PutNumber(upload.record, layout.generation == Generation::kY2k ? 133 : 131, count, 4);
  }
  const off_t listing_end = ::lseek(listing, 0, SEEK_END);
  const off_t listing_at = listing_end / static_cast<off_t>(layout.listing_record) * static_cast<off_t>(layout.listing_record);
  const bool ok = ::pwrite(texts, upload.text.data(), upload.text.size(), at) == static_cast<ssize_t>(upload.text.size()) &&
                  ::pwrite(listing, upload.record.data(), upload.record.size(), listing_at) ==
                      static_cast<ssize_t>(upload.record.size());
  ::close(texts);
  ::close(listing);
  return ok;
}

// The writer: a process of its own, started once, that appends upload n of a layout when
// asked through a pipe and answers when it is done.
class RenegadeWriter {
 public:
  explicit RenegadeWriter(const std::filesystem::path& folder) {
    int ask[2], told[2];
    if (::pipe(ask) != 0 || ::pipe(told) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ask[1]);
      ::close(told[0]);
      int request[2];
      while (::read(ask[0], request, sizeof request) == static_cast<ssize_t>(sizeof request)) {
        const char done = AppendAsRenegade(folder, kLayouts[request[0]], MakeUpload(kLayouts[request[0]], request[1])) ? 1 : 0;
        if (::write(told[1], &done, 1) != 1) break;
      }
      ::_exit(0);
    }
    ::close(ask[0]);
    ::close(told[1]);
    ask_ = ask[1];
    told_ = told[0];
  }
  ~RenegadeWriter() {
    ::close(ask_);
    ::close(told_);
    int status = 0;
    if (pid_ > 0) ::waitpid(pid_, &status, 0);
  }
  // Returns once the upload is in the files.
  bool Append(int layout, int number) {
    const int request[2] = {layout, number};
    char done = 0;
    return ::write(ask_, request, sizeof request) == static_cast<ssize_t>(sizeof request) && ::read(told_, &done, 1) == 1 &&
           done == 1;
  }

 private:
  pid_t pid_ = -1;
  int ask_ = -1;
  int told_ = -1;
};

class LiveBbsTest : public ::testing::Test {
 public:
  struct Moments;

 protected:
  // Lays the BBS down with its packed and unprocessable entries, and the archiver.
  Bbs LayDownLive(const Layout& layout) {
    std::filesystem::remove_all(folder_ / "backup");
    std::filesystem::remove_all(folder_ / "temp");
    std::filesystem::remove(folder_ / "TUNELORE.JNL");
    Bbs bbs = LayDown(folder_, layout);
    for (int i = 0; i < kEntries; ++i) {
      if (!Packed(i) && !Unprocessable(i)) continue;
      const std::size_t at = static_cast<std::size_t>(i) * layout.listing_record;
      const std::string name = Stem(i) + (Packed(i) ? "  .ZIP" : "  .TXT");
      std::copy(name.begin(), name.end(), bbs.listing.begin() + static_cast<std::ptrdiff_t>(at) + 1);
      folder_.WriteBytes(Stem(i) + (Packed(i) ? ".ZIP" : ".TXT"), Bytes(100, 'p'));
      std::filesystem::remove(folder_ / (Stem(i) + ".MOD"));
    }
    folder_.WriteBytes("MODS.DIR", bbs.listing);
    folder_.WriteBytes("PKUNZIP.EXE", Bytes(10, 'x'));
    common::ConfigRecord config{};
    config.Set(common::ConfigText::kDataPath, "C:\\");
    config.Set(common::ConfigText::kPkunzipPath, "C:\\");
    folder_.WriteBytes("TUNELORE.CFG", Bytes(config.bytes.begin(), config.bytes.end()));
    return bbs;
  }

  void Run(const Layout& layout, std::uint8_t mode, Moments& moments);

  support::TempFolder folder_{std::filesystem::is_directory("/dev/shm") ? std::filesystem::path("/dev/shm")
                                                                         : std::filesystem::temp_directory_path()};
};

// The run's waits: each may bring an upload, as the seed says; at each archiver start the
// files are compared with what the run has finished.
struct LiveBbsTest::Moments : host::ProcessRunner {
  const Layout* layout = nullptr;
  int layout_index = 0;
  RenegadeWriter* writer = nullptr;
  std::filesystem::path folder;
  std::mt19937* random = nullptr;  // none: no uploads
  const std::vector<EntryState>* finished = nullptr;  // each entry as a run leaves it; none: no check
  std::vector<Upload> uploads;
  int archiver_starts = 0;

  void MaybeUpload() {
    if (!random || (*random)() % 2 == 0) return;
    uploads.push_back(MakeUpload(*layout, static_cast<int>(uploads.size())));
    EXPECT_TRUE(writer->Append(layout_index, static_cast<int>(uploads.size() - 1)));
  }

  host::ChildExit Run(const std::string&, const std::vector<std::string>& args, const std::string& cwd) override {
    ++archiver_starts;
    // The archive's name says its entry: every entry before it is finished, in the files.
    const std::string archive = args.empty() ? std::string() : args.front();
    const std::size_t at = archive.find("SONG");
    const int entry = at == std::string::npos ? 0 : std::stoi(archive.substr(at + 4, 2));
    if (finished) {
      const Bbs now{support::ReadBytes(folder / "MODS.DIR"), support::ReadBytes(folder / layout->texts_file)};
      for (int i = 0; i < entry; ++i) {
        const EntryState state = StateOf(*layout, now, i);
        EXPECT_EQ(WithoutPointer(*layout, state.record), WithoutPointer(*layout, (*finished)[i].record))
            << "entry " << i << " is not in the listing at the start of the archiver for entry " << entry;
        EXPECT_EQ(state.text, (*finished)[i].text) << "entry " << i << "'s text, at the archiver for entry " << entry;
      }
    }
    MaybeUpload();
    support::WriteBytes(std::filesystem::path(cwd) / (Stem(entry) + ".MOD"), Module(entry));
    host::ChildExit exit;
    exit.started = true;
    return exit;
  }
};

// The screen's pauses, which may bring an upload too.
class PausesWithUploads : public host::ManualClock {
 public:
  explicit PausesWithUploads(LiveBbsTest::Moments& moments) : moments_(moments) {}
  // Once the walk has begun (its journal is there): an upload before it is one more entry
  // to walk.
  void Wait(std::chrono::milliseconds) override {
    if (std::filesystem::exists(moments_.folder / "TUNELORE.JNL")) moments_.MaybeUpload();
  }

 private:
  LiveBbsTest::Moments& moments_;
};

void LiveBbsTest::Run(const Layout& layout, std::uint8_t mode, Moments& moments) {
  dos::DriveMap drives;
  drives.Map('C', folder_.path().string());
  std::unique_ptr<dos::Dos> dos = std::move(*dos::Dos::Start(drives, folder_.path().string()));
  crt::MemoryDisplay display;
  PausesWithUploads clock(moments);
  crt::Console console(display, clock);
  tunelore::RunLog log;
  tunelore::Services services{*dos, console, moments, clock, log};
  tunelore::Settings settings;
  settings.process_mode = tunelore::ProcessMode(mode);
  settings.config = tunelore::LoadConfig(services, false);
  tunelore::Program program(services, settings);
  try {
    tunelore::RunTunelore(program, "MODS.DIR");
  } catch (const tunelore::Stop& stop) {
    ADD_FAILURE() << layout.name << ": stopped with exit code " << stop.exit_code;
  } catch (const dos::IoFailure& failure) {
    ADD_FAILURE() << dos::IoErrorReport(failure.error, failure.operation, failure.file);
  }
}

TEST_F(LiveBbsTest, UploadsDuringRunsStayWholeAndEveryEntryNamesItsOwnText) {
  int runs = 0, uploads = 0, archiver_starts = 0;
  RenegadeWriter writer(folder_.path());
  for (int layout_index = 0; layout_index < static_cast<int>(std::size(kLayouts)); ++layout_index) {
    const Layout& layout = kLayouts[layout_index];
    for (std::uint8_t mode = 1; mode <= 4; ++mode) {
      SCOPED_TRACE(std::string(layout.name) + ", mode " + std::to_string(mode));
      // What a run without uploads leaves.
      LayDownLive(layout);
      Moments quiet;
      quiet.layout = &layout;
      quiet.folder = folder_.path();
      Run(layout, mode, quiet);
      const Bbs quiet_bbs{folder_.ReadBytes("MODS.DIR"), folder_.ReadBytes(layout.texts_file)};
      ASSERT_GT(quiet.archiver_starts, 0);
      std::vector<EntryState> finished;
      for (int i = 0; i < kEntries; ++i) finished.push_back(StateOf(layout, quiet_bbs, i));

      for (int seed = 0; seed < kSeedsPerMode; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        LayDownLive(layout);
        std::mt19937 random(static_cast<std::uint32_t>(seed * 31 + mode));
        Moments moments;
        moments.layout = &layout;
        moments.layout_index = layout_index;
        moments.writer = &writer;
        moments.folder = folder_.path();
        moments.random = &random;
        moments.finished = &finished;
        Run(layout, mode, moments);
        ++runs;
        uploads += static_cast<int>(moments.uploads.size());
        archiver_starts += moments.archiver_starts;
        const Bbs after{folder_.ReadBytes("MODS.DIR"), folder_.ReadBytes(layout.texts_file)};
        ASSERT_EQ(after.listing.size(), (kEntries + moments.uploads.size()) * layout.listing_record);
        for (int i = 0; i < kEntries; ++i) {
          const EntryState state = StateOf(layout, after, i);
          ASSERT_EQ(WithoutPointer(layout, state.record), WithoutPointer(layout, finished[i].record)) << "entry " << i;
          ASSERT_EQ(state.text, finished[i].text) << "entry " << i << " does not name its own text";
        }
        for (std::size_t u = 0; u < moments.uploads.size(); ++u) {
          const EntryState state = StateOf(layout, after, kEntries + static_cast<int>(u));
          ASSERT_EQ(WithoutPointer(layout, state.record), WithoutPointer(layout, moments.uploads[u].record))
              << "upload " << u << "'s record";
          ASSERT_TRUE(state.text) << "upload " << u << " points outside its texts";
          ASSERT_EQ(*state.text, moments.uploads[u].text)
              << "upload " << u << "'s text, first difference at byte "
              << std::mismatch(state.text->begin(), state.text->end(), moments.uploads[u].text.begin()).first - state.text->begin();
        }
        if (HasFailure()) return;
      }
    }
  }
  EXPECT_GE(runs, 1000);
  EXPECT_GT(uploads, runs / 2);
  RecordProperty("runs", runs);
  RecordProperty("uploads", uploads);
  RecordProperty("archiver_starts", archiver_starts);
}

}  // namespace
