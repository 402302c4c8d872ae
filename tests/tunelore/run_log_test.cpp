/*
 * Checks the run log's text, the time its lines are written, its summary counts and its handling
 * of failed writes and opens. A test hands the log a clock and a path with Start, opens it through
 * the DOS layer, names a listing where the lines need one, and records entries as begin and end
 * pairs. Time moves only through Advance, so stamps, the wait before writing and the run's length
 * can be compared exactly. The text is read back from the file, so lines still held in memory do
 * not show.
 */
#include "tunelore/run_log.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <time.h>

#include <string>

#include "host/manual_clock.h"
#include "renegade_fixture.h"

namespace {

using tunelore::EntryResult;
using tunelore::Outcome;
using namespace std::chrono_literals;

class RunLogTest : public renegade_test::RenegadeFixture {
 protected:
  // The stamps are local times: the test's zone is UTC.
  RunLogTest() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
  }
  std::string LogText() const {
    if (!Exists("RUN.LOG")) return "<none>";
    const auto bytes = GetFile("RUN.LOG");
    return std::string(bytes.begin(), bytes.end());
  }
  void Entry(std::int32_t index, std::string_view name, EntryResult result) {
    log_.BeginEntry(index, name);
    log_.EndEntry(result);
  }

  // 2026-12-24 05:06:07 UTC, and as much time after it as a test lets pass.
  host::ManualClock clock_{1798088767'000'000'000};
  // Declared after clock_ and so destroyed before it: the log goes on reading the clock it got in
  // Start.
  tunelore::RunLog log_;
};

TEST_F(RunLogTest, LinesWaitAtMostASecondAndAllGoOutAtTheEnd) {
  log_.Start(clock_, data_path_ + "RUN.LOG");
  log_.Open(*dos_);
  log_.SetListing("C:\\DATA\\MODS.DIR");
  Entry(0, "SONG.MOD", {Outcome::kWritten, "description"});
  clock_.Advance(999ms);
  Entry(1, "PACK.ZIP", {Outcome::kNoModule, ""});
  EXPECT_EQ(LogText(), "") << "gathered, not yet written";
  // The first line has now waited 999 + 1 = 1000 ms. The next entry triggers the write, and its
  // own line goes out along with the two held ones.
  clock_.Advance(1ms);
  Entry(2, "XM.MOD", {Outcome::kNotModModule, "C:\\FILES\\XM.MOD"});
  const std::string first_second =
      "2026-12-24 05:06:07 C:\\DATA\\MODS.DIR 0 SONG.MOD written: description\n"
      "2026-12-24 05:06:07 C:\\DATA\\MODS.DIR 1 PACK.ZIP no module in the archive\n"
      "2026-12-24 05:06:08 C:\\DATA\\MODS.DIR 2 XM.MOD not a MOD module: C:\\FILES\\XM.MOD\n";
  EXPECT_EQ(LogText(), first_second);

  log_.BeginEntry(3, "GONE.MOD");
  // Entry 3 is still open, so the stop ends that entry's line, with its index and name, and counts
  // as its outcome: 1 written + 1 not a MOD module + 1 no module + 1 stopped = 4 entries.
  log_.Stopped("I/O error 5 (access denied) writing C:\\DATA\\MODS.DIR");
  // 999 + 1 + 300 ms make the 1.3 s of the summary, while the stamp stays at second 08.
  clock_.Advance(300ms);
  EXPECT_EQ(log_.Finish(log_.Summary(5)), dos::DosError::kNone);
  EXPECT_EQ(LogText(),
            first_second +
                "2026-12-24 05:06:08 C:\\DATA\\MODS.DIR 3 GONE.MOD stopped: I/O error 5 (access "
                "denied) writing C:\\DATA\\MODS.DIR\n"
                "2026-12-24 05:06:08 summary: 4 entries (1 written, 0 unchanged, 1 not a MOD "
                "module, 0 not a module, 1 no module in the archive, 0 archiver failed, 0 cannot process, 0 not "
                "found, 1 stopped), 1.3 s, exit code 5\n");
}

// A stop before the walk, or after an entry's own line, has a line of its own.
TEST_F(RunLogTest, AStopWithNoEntryOpenHasItsOwnLine) {
  log_.Start(clock_, data_path_ + "RUN.LOG");
  log_.Open(*dos_);
  log_.Stopped("Error!  Another run is using C:\\TL\\temp.");
  log_.SetListing("C:\\DATA\\MODS.DIR");
  Entry(0, "GONE.MOD", {Outcome::kNotFound, "C:\\FILES\\GONE.MOD"});
  // The entry has ended, so this line carries the listing but no index or name. The stop before
  // SetListing has no listing either.
  log_.Stopped("C:\\FILES\\GONE.MOD not found!");
  // An empty closing text still yields a line: the stamp and a blank.
  EXPECT_EQ(log_.Finish(""), dos::DosError::kNone);
  EXPECT_EQ(LogText(),
            "2026-12-24 05:06:07 stopped: Error!  Another run is using C:\\TL\\temp.\n"
            "2026-12-24 05:06:07 C:\\DATA\\MODS.DIR 0 GONE.MOD not found: C:\\FILES\\GONE.MOD\n"
            "2026-12-24 05:06:07 C:\\DATA\\MODS.DIR stopped: C:\\FILES\\GONE.MOD not found!\n"
            "2026-12-24 05:06:07 \n");
}

TEST_F(RunLogTest, AppendsToWhatTheFileHolds) {
  PutFile("RUN.LOG", {'o', 'l', 'd', '\n'});
  log_.Start(clock_, "RUN.LOG");  // relative to the current directory, as DOS takes it
  log_.Open(*dos_);
  EXPECT_EQ(log_.Finish(log_.Summary(0)), dos::DosError::kNone);
  EXPECT_EQ(LogText(), "old\n2026-12-24 05:06:07 summary: 0 entries (0 written, 0 unchanged, 0 not "
                       "a MOD module, 0 not a module, 0 no module in the archive, 0 archiver failed, 0 cannot "
                       "process, 0 not found, 0 stopped), 0.0 s, exit code 0\n");
}

// Names come from the BBS's files: their blanks go as the walk cleans them, and nothing else in
// them may split a field or reach a terminal.
TEST_F(RunLogTest, NamesKeepToOneFieldOfPrintableText) {
  log_.Start(clock_, data_path_ + "RUN.LOG");
  log_.Open(*dos_);
  log_.SetListing("C:\\MY DATA\\MODS.DIR");
  // Blanks depend on the field: dropped from the name, \x20 in the listing path, kept in the
  // closing detail. Byte 82 is a printable CP437 letter and comes out as UTF-8 C3 A9, while 1B, 7F
  // and the tab become escapes.
  Entry(7, "A B\x1b[2J\x82\x7f.MOD", {Outcome::kCannotProcess, "why\ttabs \x1b"});
  ASSERT_EQ(log_.Finish(""), dos::DosError::kNone);
  EXPECT_EQ(LogText().substr(0, LogText().find('\n')),
            "2026-12-24 05:06:07 C:\\MY\\x20DATA\\MODS.DIR 7 AB\\x1B[2J\xC3\xA9\\x7F.MOD "
            "cannot process: why\\x09tabs \\x1B");
}

TEST_F(RunLogTest, SummaryOfARunOverEveryArea) {
  log_.Start(clock_, std::nullopt);  // off: counted, written nowhere
  log_.Open(*dos_);
  // Puts the areas in front of the entries in the summary; without this call, as in the tests
  // above, the summary starts with the entries.
  log_.CountAreas();
  log_.SetListing("C:\\DATA\\GENERAL.DIR");
  Entry(0, "A.MOD", {Outcome::kUnchanged, "the description is the summary"});
  // A skipped area adds to the areas but not to the entries: 2 walked + 1 skipped = 3.
  log_.SkipListing("C:\\DATA\\NEWDIR.DIR", "unused area");
  log_.SetListing("C:\\DATA\\MODS.DIR");
  Entry(0, "B.ZIP", {Outcome::kArchiverFailed, "PKUNZIP.EXE ended with exit code 3"});
  Entry(1, "C.MOD", {Outcome::kNotFound, "C:\\FILES\\C.MOD"});
  // 12345 ms is shown as 12.3 s, in tenths.
  clock_.Advance(12345ms);
  EXPECT_EQ(log_.Summary(1),
            "summary: 3 areas (2 walked, 1 skipped), 3 entries (0 written, 1 unchanged, 0 not a MOD "
            "module, 0 not a module, 0 no module in the archive, 1 archiver failed, 0 cannot process, 1 not found, "
            "0 stopped), 12.3 s, exit code 1");
  EXPECT_EQ(log_.Finish(log_.Summary(1)), dos::DosError::kNone);
  EXPECT_FALSE(Exists("TUNELORE.LOG"));
}

TEST_F(RunLogTest, AFullDiskIsReportedOnceAndTheLogGivenUp) {
  // The file-size limit stands for the full disk: the log may not grow at all.
  const std::string path = HostPath("FULL.LOG");
  log_.Start(clock_, path);
  log_.Open(*dos_);
  // The clock stands still, so this line is only held; the Flush under the limit is the first to
  // write it.
  Entry(0, "SONG.MOD", {Outcome::kWritten, "description"});
  struct rlimit saved;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit none = saved;
  // Only the soft limit drops; the hard one stays, so the saved value can be set again without
  // privileges. A write past the limit also raises SIGXFSZ, which ends the process by default, so
  // the error is seen only where that signal is ignored or handled.
  none.rlim_cur = 0;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &none), 0);
  try {
    log_.Flush();
    ADD_FAILURE() << "the write to a full disk was taken as done";
  } catch (const dos::IoFailure& failure) {
    EXPECT_EQ(failure.error, dos::DosError::kDiskWrite);
    EXPECT_EQ(failure.file, path);
  }
  Entry(1, "MORE.MOD", {Outcome::kWritten, "description"});
  // The limit is still zero here, so kNone shows that the log no longer tries to write after its
  // first failure. Restoring the limit earlier would make this check prove nothing.
  EXPECT_EQ(log_.Finish(log_.Summary(101)), dos::DosError::kNone);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
}

// The log is opened as the program's own file: never through a link, never a FIFO.
TEST_F(RunLogTest, ALinkOrAFifoIsNoLog) {
  PutFile("TARGET.DAT", {1, 2, 3});
  ASSERT_EQ(::symlink(HostPath("TARGET.DAT").c_str(), HostPath("LINK.LOG").c_str()), 0);
  ASSERT_EQ(::mkfifo(HostPath("FIFO.LOG").c_str(), 0666), 0);
  for (const std::string name : {"LINK.LOG", "FIFO.LOG"}) {
    // A fresh log for each name, so the second open does not depend on how the first one failed.
    tunelore::RunLog log;
    log.Start(clock_, HostPath(name));
    try {
      // A plain blocking open of a FIFO for writing waits for a reader, and there is none here:
      // the refusal has to come without that wait or the test hangs.
      log.Open(*dos_);
      ADD_FAILURE() << name << " was opened";
    } catch (const dos::IoFailure& failure) {
      EXPECT_EQ(failure.error, dos::DosError::kAccessDenied) << name;
    }
  }
  // The refusal must also leave the link's target as it was, neither emptied nor appended to.
  EXPECT_EQ(GetFile("TARGET.DAT"), (renegade_test::Bytes{1, 2, 3}));
}

}  // namespace
