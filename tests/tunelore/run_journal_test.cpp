// Whole runs whose record write is cut short by a fault injected in the DOS layer, in a child
// that then dies as a kill would leave it; the next start finishes the write before its
// backup and says so on the screen.

#include "host/manual_clock.h"
#include "tunelore/run_journal.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "dos/journal_format.h"
#include "renegade_fixture.h"
#include "tunelore/driver.h"

namespace {

using renegade_test::Bytes;

constexpr std::size_t kRecord = 146;
constexpr int kEntries = 3;

// Cuts the nth write of exactly one listing record after keep bytes, then dies by SIGKILL.
class CutRecordAndDie : public dos::WriteFaults {
 public:
  CutRecordAndDie(int nth, std::size_t keep) : nth_(nth), keep_(keep) {}
  std::size_t Reaching(std::size_t size) override {
    return size == kRecord && ++records_ == nth_ ? keep_ : size;
  }
  void Cut() override { ::raise(SIGKILL); }

 private:
  int nth_;
  std::size_t keep_;
  int records_ = 0;
};

// Every screen shown when the program paused, rows of 80 one after the other, so that a text
// the console wrapped reads on.
class ScreensAtPauses : public host::ManualClock {
 public:
  void Wait(std::chrono::milliseconds) override {
    std::string screen;
    for (int y = 1; y <= crt::kRows; ++y)
      for (int x = 1; x <= crt::kColumns; ++x) screen += static_cast<char>(console->CellAt(x, y).ch);
    screens.push_back(screen);
  }
  crt::Console* console = nullptr;
  std::vector<std::string> screens;
};

class RunJournalTest : public renegade_test::RenegadeFixture {
 protected:
  // Drive C: is the test's folder, so that no path depends on the alias of a long folder
  // name in a /tmp that other tests fill at the same time.
  RunJournalTest() {
    dos::DriveMap drives;
    drives.Map('C', host_dir_);
    drive_c_ = std::move(*dos::Dos::Start(drives, host_dir_));
  }

  void LayDown() {
    common::ConfigRecord config{};
    config.Set(common::ConfigText::kDataPath, c_root_);
    PutFile("TUNELORE.CFG", Bytes(config.bytes.begin(), config.bytes.end()));
    Bytes area(237, 0);
    renegade_test::PutText(area, 41, "MODS");
    renegade_test::PutText(area, 54, c_root_);
    PutFile("FBASES.DAT", area);
    listing.assign(kEntries * kRecord, 0);
    for (int i = 0; i < kEntries; ++i) {
      const std::span<std::uint8_t> record(listing.data() + i * kRecord, kRecord);
      renegade_test::PutText(record, 0, "SONG    .MOD");
      renegade_test::PutText(record, 83, "SYSOP");
      renegade_test::PutText(record, 120, "12/24/95");
      std::fill(record.begin() + 131, record.begin() + 135, 0xFF);
    }
    PutFile("MODS.DIR", listing);
    PutFile("EXTENDED.DAT", {});
    Bytes module(1087, 0);
    std::copy_n("cosmic drift", 12, module.begin());
    for (int k = 0; k < 15; ++k) module[45 + 30 * k] = 64;
    module[950] = 36;
    std::copy_n("M.K.", 4, module.begin() + 1080);
    PutFile("SONG.MOD", module);
  }

  // A run of MODS.DIR in the mode, with the settings main would read.
  void Run(crt::Console& console, std::uint8_t mode) {
    tunelore_test::ProgramHarness run(*drive_c_, console);
    run.settings.process_mode = tunelore::ProcessMode(mode);
    run.ReadConfig();
    tunelore::RunTunelore(run.program(), "MODS.DIR");
  }

  // A mode-3 run (one listing record written per entry) whose second record write stops after
  // keep bytes.
  void KilledRun(std::size_t keep) {
    const pid_t child = ::fork();
    if (child == 0) {
      CutRecordAndDie faults(2, keep);
      drive_c_->InjectFaults(&faults);
      crt::MemoryDisplay display;
      host::ManualClock clock;
      crt::Console console(display, clock);
      Run(console, 3);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  }

  // A run that writes nothing (mode 0); gives the screens at its pauses.
  std::vector<std::string> NextRun() {
    ScreensAtPauses clock;
    crt::MemoryDisplay display;
    crt::Console console(display, clock);
    clock.console = &console;
    try {
      Run(console, 0);
    } catch (const tunelore::Stop& stop) {
      ADD_FAILURE() << "stopped with exit code " << stop.exit_code << "\n" << Screen(console);
    } catch (const dos::IoFailure& failure) {
      ADD_FAILURE() << dos::IoErrorReport(failure.error, failure.operation, failure.file);
    }
    return clock.screens;
  }

  static std::string Screen(const crt::Console& console) {
    std::string out;
    for (int y = 1; y <= crt::kRows; ++y) {
      for (int x = 1; x <= crt::kColumns; ++x) out += static_cast<char>(console.CellAt(x, y).ch);
      out += "\n";
    }
    return out;
  }

  Bytes Record(const Bytes& file, int index) {
    return Bytes(file.begin() + index * kRecord, file.begin() + (index + 1) * kRecord);
  }

  const std::string c_root_ = "C:\\";
  std::unique_ptr<dos::Dos> drive_c_;
  Bytes listing;
};

TEST_F(RunJournalTest, CutRecordIsFinishedAtTheNextStartBeforeTheBackup) {
  // Cut before the record's first byte, inside the description's length and text (a cut
  // behind it leaves the new record whole: the bytes there do not change).
  for (const std::size_t keep : {0, 14, 20}) {
    SCOPED_TRACE(keep);
    LayDown();
    KilledRun(keep);
    const Bytes torn = GetFile("MODS.DIR");
    // Record 0 was written whole; record 1 is to become the same, and record 2, whose entry
    // the journal held too, was not written yet.
    const Bytes whole = Record(torn, 0);
    ASSERT_NE(whole, Record(listing, 0));
    Bytes expected_torn = Record(listing, 1);
    std::copy_n(whole.begin(), keep, expected_torn.begin());
    EXPECT_EQ(Record(torn, 1), expected_torn);
    EXPECT_TRUE(Exists("TUNELORE.JNL"));

    const std::vector<std::string> screens = NextRun();
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(Record(torn, 2), Record(listing, 2));
    EXPECT_NE(screens[0].find("Journal: wrote 2 records of " + c_root_ +
                              "MODS.DIR that a stopped run left unwritten."),
              std::string::npos)
        << screens[0];
    const Bytes now = GetFile("MODS.DIR");
    EXPECT_EQ(Record(now, 1), whole);
    EXPECT_EQ(Record(now, 2), whole);
    // The backup was made from the finished file; the run's journal went with its end.
    EXPECT_EQ(GetFile("backup/MODS.DIR"), now);
    EXPECT_FALSE(Exists("TUNELORE.JNL"));
  }
}

TEST_F(RunJournalTest, RecordChangedSinceIsLeftAndSaidSo) {
  LayDown();
  KilledRun(40);
  Bytes changed = GetFile("MODS.DIR");
  renegade_test::PutText(std::span(changed).subspan(kRecord), 13, "the sysop's own words");
  PutFile("MODS.DIR", changed);

  const std::vector<std::string> screens = NextRun();
  ASSERT_FALSE(screens.empty());
  EXPECT_NE(screens[0].find("Journal: record 1 of " + c_root_ +
                            "MODS.DIR was changed after a stopped run wrote it; left as it is."),
            std::string::npos)
      << screens[0];
  // Record 2, which the stopped run had not written yet, is written; record 1 stays.
  EXPECT_NE(screens[0].find("Journal: finished the write of record 2 of " + c_root_ + "MODS.DIR"), std::string::npos);
  Bytes expected = changed;
  std::copy_n(changed.begin(), kRecord, expected.begin() + 2 * kRecord);
  EXPECT_EQ(GetFile("MODS.DIR"), expected);
}

TEST_F(RunJournalTest, WholeRunLeavesNoJournalAndNothingToSay) {
  LayDown();
  const std::vector<std::string> first = NextRun();
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0].find("Journal:"), std::string::npos);
  EXPECT_FALSE(Exists("TUNELORE.JNL"));
}

// A journal of one entry of writes, as a run makes one.
Bytes JournalOf(const std::vector<dos::EntryWrite>& writes) {
  Bytes entry(dos::EntryLength(writes));
  dos::MakeEntry(1, writes, entry);
  return entry;
}

// The screens one after the other, every run of blanks (a line's end, a wrap) one space.
std::string AllScreens(const std::vector<std::string>& screens) {
  std::string all;
  for (const std::string& screen : screens)
    for (char c : screen)
      if (c != ' ' || (!all.empty() && all.back() != ' ')) all += c;
  return all;
}

// The listing record of entry 0 pointing at EXTENDED.DAT record pointer.
Bytes PointingAt(const Bytes& listing, std::int32_t pointer) {
  Bytes record(listing.begin(), listing.begin() + kRecord);
  for (int i = 0; i < 4; ++i) record[131 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(pointer) >> (8 * i));
  return record;
}

// Journals that a run never leaves, each moved aside whole with the reason, nothing of it
// written; the run then goes on over the files as they were.
TEST_F(RunJournalTest, JournalFailingACheckIsMovedAsideWholeAndNothingOfItWritten) {
  LayDown();
  const Bytes old_record = Record(listing, 0);
  const Bytes new_record = PointingAt(listing, 1);
  const Bytes four_lines(4 * 204, 0);
  const Bytes nine_line_record(459, 'x');
  const Bytes whole = JournalOf({{"C:\\MODS.DIR", 0, old_record, new_record}});
  Bytes bad_sum = whole;
  bad_sum.back() ^= 1;
  Bytes bad_count = whole;
  bad_count[20] = 2;  // two writes counted, one there; the checksum made right again
  const std::uint64_t sum = dos::Checksum(std::span(bad_count).subspan(dos::kChecksumFrom));
  for (int i = 0; i < 8; ++i) bad_count[dos::kChecksumAt + i] = static_cast<std::uint8_t>(sum >> (8 * i));
  Bytes random(700);
  for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<std::uint8_t>(i * 151 + 7);
  struct Case {
    const char* what;
    Bytes extended;  // EXTENDED.DAT before the run
    Bytes journal;
    std::string said;
  };
  const Case cases[] = {
      {"a pointer past the end of EXTENDED.DAT", {}, whole,
       "was not replayed: after it, C:\\MODS.DIR's listing record 0 points at EXTENDED.DAT record 1, but EXTENDED.DAT "
       "(0 bytes) holds 0 records of 204 bytes (four lines)"},
      {"nine-line records in a file of four-line ones", four_lines,
       JournalOf({{"C:\\EXTENDED.DAT", 0, Bytes(four_lines.begin(), four_lines.begin() + 459), nine_line_record}}),
       "was not replayed: an entry writes 459 bytes at byte 0 of C:\\EXTENDED.DAT, which is no record of 204 bytes"},
      {"a bad checksum", {}, bad_sum, "was not replayed: the checksum of its first entry is wrong"},
      {"cut short", {}, Bytes(whole.begin(), whole.end() - 9),
       "was not replayed: its first entry is cut short, as a run stopped while writing it leaves it"},
      {"an impossible count", {}, bad_count,
       "was not replayed: its first entry's count of writes does not match its length"},
      {"random bytes", {}, random, "was not replayed: it does not start with an entry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LayDown();
    PutFile("EXTENDED.DAT", c.extended);
    PutFile("TUNELORE.JNL", c.journal);
    const std::string said = AllScreens(NextRun());
    EXPECT_NE(said.find("Journal: C:\\TUNELORE.JNL " + c.said), std::string::npos) << said;
    EXPECT_NE(said.find("moved aside to C:\\TUNELORE.JNL.bad."), std::string::npos) << said;
    EXPECT_EQ(GetFile("TUNELORE.JNL.bad"), c.journal);
    EXPECT_EQ(GetFile("MODS.DIR"), listing);
    EXPECT_EQ(GetFile("EXTENDED.DAT"), c.extended);
    std::filesystem::remove(HostPath("TUNELORE.JNL.bad"));
  }
}

TEST_F(RunJournalTest, EarlierJournalsMovedAsideAreKeptNumbered) {
  LayDown();
  PutFile("TUNELORE.JNL.bad", Bytes{'o', 'l', 'd'});
  std::filesystem::create_directory(HostPath("TUNELORE.JNL.bad2"));
  PutFile("TUNELORE.JNL", Bytes(300, 'z'));
  const std::string said = AllScreens(NextRun());
  EXPECT_NE(said.find("moved aside to C:\\TUNELORE.JNL.bad3."), std::string::npos) << said;
  EXPECT_EQ(GetFile("TUNELORE.JNL.bad"), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(GetFile("TUNELORE.JNL.bad3"), Bytes(300, 'z'));
  EXPECT_FALSE(Exists("TUNELORE.JNL"));
}

TEST_F(RunJournalTest, MovedAsidePastAFolderNamedLikeAnEarlierOne) {
  LayDown();
  std::filesystem::create_directory(HostPath("TUNELORE.JNL.bad"));
  PutFile("TUNELORE.JNL", Bytes(300, 'z'));
  const std::string said = AllScreens(NextRun());
  EXPECT_NE(said.find("Journal: C:\\TUNELORE.JNL was not replayed: it does not start with an entry; moved aside to "
                      "C:\\TUNELORE.JNL.bad2."),
            std::string::npos)
      << said;
  EXPECT_TRUE(std::filesystem::is_directory(HostPath("TUNELORE.JNL.bad")));
  EXPECT_EQ(GetFile("TUNELORE.JNL.bad2"), Bytes(300, 'z'));
  EXPECT_EQ(AllScreens(NextRun()).find("Journal:"), std::string::npos);
}

// A folder is no journal of a run: it is left alone and named, with what to do.
TEST_F(RunJournalTest, JournalThatIsAFolderIsNamedWithWhatToDo) {
  LayDown();
  std::filesystem::create_directory(HostPath("TUNELORE.JNL"));
  ScreensAtPauses clock;
  crt::MemoryDisplay display;
  crt::Console console(display, clock);
  clock.console = &console;
  EXPECT_THROW(Run(console, 0), dos::IoFailure);
  EXPECT_NE(AllScreens(clock.screens)
                .find("Journal: C:\\TUNELORE.JNL was not replayed: it is no ordinary file, and it cannot be moved "
                      "aside (access denied); nothing of it was written. Move it out of the start directory or "
                      "delete it."),
            std::string::npos)
      << AllScreens(clock.screens);
  EXPECT_TRUE(std::filesystem::is_directory(HostPath("TUNELORE.JNL")));
  EXPECT_EQ(GetFile("MODS.DIR"), listing);
}

// The areas of one data directory share its lock: a stopped run's writes into another area
// are finished by a run of any of them.
TEST_F(RunJournalTest, JournalOfAnotherAreaOfTheDataIsReplayedForIt) {
  LayDown();
  Bytes areas = GetFile("FBASES.DAT");
  Bytes tunes(237, 0);
  renegade_test::PutText(tunes, 0, "Tunes");
  renegade_test::PutText(tunes, 41, "TUNES");
  renegade_test::PutText(tunes, 54, c_root_);
  areas.insert(areas.end(), tunes.begin(), tunes.end());
  PutFile("FBASES.DAT", areas);
  PutFile("TUNES.DIR", listing);
  Bytes described = Record(listing, 1);
  renegade_test::PutText(described, 13, "a stopped run's words");
  PutFile("TUNELORE.JNL", JournalOf({{"C:\\TUNES.DIR", kRecord, Record(listing, 1), described}}));
  const std::string said = AllScreens(NextRun());
  EXPECT_NE(said.find("Journal: finished the write of record 1 of C:\\TUNES.DIR that a stopped run left cut short."),
            std::string::npos)
      << said;
  Bytes expected = listing;
  std::copy(described.begin(), described.end(), expected.begin() + kRecord);
  EXPECT_EQ(GetFile("TUNES.DIR"), expected);
  EXPECT_EQ(GetFile("MODS.DIR"), listing);
  EXPECT_FALSE(Exists("TUNELORE.JNL.bad"));
}

}  // namespace

