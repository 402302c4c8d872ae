// Record writes through the journal, cut short in a child that then dies as a kill would
// leave it, and finished by the next start's replay.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "dos/journal.h"
#include "dos_fixture.h"

namespace {

using dos::Replay;

// What a replay did to the one record of the file: nothing when it held its new bytes.
std::optional<Replay> Outcome(const dos::ReplayReport& report) {
  EXPECT_FALSE(report.refused) << report.why;
  EXPECT_LE(report.records.size(), 1u);
  if (report.records.empty()) return std::nullopt;
  return report.records[0].outcome;
}
constexpr std::optional<Replay> kNothing = std::nullopt;

// Cuts the nth write (counted from 1) after keep bytes, then dies by SIGKILL.
class CutAndDie : public dos::WriteFaults {
 public:
  CutAndDie(int nth, std::size_t keep) : nth_(nth), keep_(keep) {}
  std::size_t Reaching(std::size_t size) override { return ++writes_ == nth_ ? keep_ : size; }
  void Cut() override { ::raise(SIGKILL); }

 private:
  int nth_;
  std::size_t keep_;
  int writes_ = 0;
};

// What the child did before the write: the old bytes are read for the journal, or known from
// the record just read, or known to be none from the file's size.
enum class Before { kNothing, kReadTheRecord, kCountedRecords };

constexpr int kJournalWrite = 1;
constexpr int kRecordWrite = 2;
constexpr int kNoCut = 99;

std::string Pattern(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + 7 * i);
  return bytes;
}

class JournalTest : public dos_test::DosTest {
 protected:
  // Writes record `index` of a file of `records` records of `size` bytes through the journal,
  // in a child whose writes are cut as faults says. The child's end is returned.
  int WriteInChild(std::size_t size, std::int64_t index, std::size_t records, int nth, std::size_t keep,
                   Before before = Before::kNothing) {
    root.Write("DATA.DAT", Pattern(size * records, 'a'));
    fresh = Pattern(size, 'K');
    const pid_t child = ::fork();
    if (child == 0) {
      CutAndDie faults(nth, keep);
      dos->InjectFaults(&faults);
      dos::Journal journal(std::move(*dos->Create("C:\\TUNELORE.JNL")), "C:\\TUNELORE.JNL");
      dos::RecordFile file(std::move(*dos->Open("C:\\DATA.DAT")), size);
      if (file.UseJournal(journal, "C:\\DATA.DAT") != dos::DosError::kNone) ::_exit(2);
      if (before == Before::kReadTheRecord) {
        std::string read(size, '\0');
        if (file.Seek(index) != dos::DosError::kNone) ::_exit(2);
        if (file.Read({reinterpret_cast<std::uint8_t*>(read.data()), size}) != dos::DosError::kNone) ::_exit(2);
      }
      if (before == Before::kCountedRecords && !file.RecordCount()) ::_exit(2);
      if (file.Seek(index) != dos::DosError::kNone) ::_exit(2);
      dos::DosError written = file.Write({reinterpret_cast<const std::uint8_t*>(fresh.data()), fresh.size()});
      if (written == dos::DosError::kNone) written = journal.Flush();
      ::_exit(written == dos::DosError::kNone ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
  }

  dos::ReplayReport ReplayNow(std::size_t record_size) {
    dos::Result<dos::File> journal = dos->Open("C:\\TUNELORE.JNL");
    EXPECT_TRUE(journal.ok());
    std::vector<dos::JournalTarget> targets;
    if (auto identity = dos->Identity("C:\\DATA.DAT")) targets.push_back({"C:\\DATA.DAT", *identity, record_size});
    dos::Result<dos::ReplayReport> report = dos::ReplayJournal(*dos, *journal, targets);
    EXPECT_TRUE(report.ok()) << dos::Number(report.error());
    return *report;
  }

  std::string Record(std::size_t size, std::int64_t index) {
    const std::string all = root.Read("DATA.DAT");
    return all.substr(std::min(all.size(), size * index), size);
  }

  std::string fresh;
};

TEST_F(JournalTest, CutRecordWriteIsFinishedAndCutEntryLeavesTheRecordAlone) {
  struct Case {
    const char* what;
    std::size_t size;
    std::int64_t index;
    std::size_t records;
    int nth;
    std::size_t keep;
    std::optional<Replay> outcome;
    bool holds_new;
    Before before = Before::kNothing;
  };
  const Case cases[] = {
      {"record cut before its first byte", 146, 3, 5, kRecordWrite, 0, Replay::kFinished, true},
      {"record cut after one byte", 146, 3, 5, kRecordWrite, 1, Replay::kFinished, true},
      {"record cut in its middle", 148, 0, 5, kRecordWrite, 74, Replay::kFinished, true},
      {"record cut one byte short", 204, 4, 5, kRecordWrite, 203, Replay::kFinished, true},
      {"nine-line record cut", 459, 2, 3, kRecordWrite, 200, Replay::kFinished, true},
      {"new record behind the end cut", 459, 4, 3, kRecordWrite, 100, Replay::kFinished, true},
      {"record just read, cut", 146, 2, 5, kRecordWrite, 90, Replay::kFinished, true, Before::kReadTheRecord},
      {"new record after the count, cut", 204, 6, 5, kRecordWrite, 10, Replay::kFinished, true,
       Before::kCountedRecords},
      {"entry cut: record untouched", 146, 3, 5, kJournalWrite, 40, kNothing, false},
      {"entry cut one byte short", 146, 3, 5, kJournalWrite, 26 + 18 + 11 + 2 * 146 - 1, kNothing, false},
      {"write not cut at all", 146, 3, 5, kNoCut, 0, kNothing, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int status = WriteInChild(c.size, c.index, c.records, c.nth, c.keep, c.before);
    if (c.nth == kNoCut) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    } else {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
    const std::string old_record = Pattern(c.size * c.records, 'a').substr(
        std::min(c.size * c.records, c.size * c.index), c.size);
    if (c.nth == kRecordWrite) {  // the fault really tore it: a prefix of the new, then the old
      EXPECT_EQ(Record(c.size, c.index),
                fresh.substr(0, c.keep) + old_record.substr(std::min(c.keep, old_record.size())));
    }

    const dos::ReplayReport report = ReplayNow(c.size);
    EXPECT_EQ(Outcome(report), c.outcome);
    EXPECT_EQ(Record(c.size, c.index), c.holds_new ? fresh : old_record);
    if (c.outcome == Replay::kFinished) {
      EXPECT_EQ(report.records[0].name, "C:\\DATA.DAT");
      EXPECT_EQ(report.records[0].index, static_cast<std::uint64_t>(c.index));
      // Finished once is finished: a second start finds nothing left to do.
      EXPECT_EQ(Outcome(ReplayNow(c.size)), kNothing);
    }
    // Every other record is as it was.
    const std::string all = root.Read("DATA.DAT");
    const std::string before = Pattern(c.size * c.records, 'a');
    for (std::size_t k = 0; k < c.records; ++k) {
      if (static_cast<std::int64_t>(k) != c.index) {
        EXPECT_EQ(all.substr(k * c.size, c.size), before.substr(k * c.size, c.size)) << k;
      }
    }
  }
}

TEST_F(JournalTest, RecordChangedSinceOrFileGoneIsLeftAsItIs) {
  ASSERT_TRUE(WIFSIGNALED(WriteInChild(146, 1, 3, kRecordWrite, 60)));
  std::string all = root.Read("DATA.DAT");
  all[146 + 100] = '!';  // another program wrote into the record since
  root.Write("DATA.DAT", all);
  EXPECT_EQ(Outcome(ReplayNow(146)), Replay::kChangedSince);
  EXPECT_EQ(root.Read("DATA.DAT"), all);

  // A file cut back below the old end of the record has been changed too.
  ASSERT_TRUE(WIFSIGNALED(WriteInChild(146, 2, 3, kRecordWrite, 60)));
  all = root.Read("DATA.DAT").substr(0, 2 * 146 + 10);
  root.Write("DATA.DAT", all);
  EXPECT_EQ(Outcome(ReplayNow(146)), Replay::kChangedSince);
  EXPECT_EQ(root.Read("DATA.DAT"), all);

  ASSERT_TRUE(WIFSIGNALED(WriteInChild(146, 1, 3, kRecordWrite, 60)));
  ASSERT_EQ(dos->Delete("C:\\DATA.DAT"), dos::DosError::kNone);
  // A file gone is no file of the run's: the journal is refused, not replayed.
  const dos::ReplayReport report = ReplayNow(146);
  EXPECT_TRUE(report.refused);
  EXPECT_EQ(report.why, "an entry names C:\\DATA.DAT, which is not a file of this run");
}

// The real fault: a record appended across a page boundary, as Renegade grows a listing, by
// a child that is killed at a random moment. The kill may cut the pwrite short where the
// kernel crosses into the new page; after the replay every record is whole.
TEST_F(JournalTest, KilledAppendAcrossAPageLeavesOnlyWholeRecordsAfterTheReplay) {
  constexpr std::size_t kSize = 146;
  constexpr std::size_t kBefore = 4096 / kSize;  // record 28 straddles the first page's end
  const std::string first = Pattern(kSize * kBefore, 'a');
  const std::string appended = Pattern(kSize, 'K');
  std::mt19937 random(8);
  int torn_before_replay = 0;
  for (int kill = 0; kill < 100; ++kill) {
    root.Write("DATA.DAT", first);
    root.Write("TUNELORE.JNL", "");
    const pid_t child = ::fork();
    if (child == 0) {
      dos::Journal journal(std::move(*dos->Open("C:\\TUNELORE.JNL")), "C:\\TUNELORE.JNL");
      const int cut_back = ::open((root / "DATA.DAT").c_str(), O_RDWR);
      dos::RecordFile file(std::move(*dos->Open("C:\\DATA.DAT")), kSize);
      if (file.UseJournal(journal, "C:\\DATA.DAT") != dos::DosError::kNone) ::_exit(1);
      for (;;) {  // the append again and again, each into a fresh page
        if (::ftruncate(cut_back, static_cast<off_t>(first.size())) != 0) ::_exit(1);
        // As a new EXTENDED.DAT record is made: the file sized, the record written.
        if (!file.RecordCount() || file.Seek(static_cast<std::int64_t>(kBefore)) != dos::DosError::kNone ||
            file.Write({reinterpret_cast<const std::uint8_t*>(appended.data()), kSize}) != dos::DosError::kNone ||
            journal.Flush() != dos::DosError::kNone)
          ::_exit(1);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100 + random() % 2000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;

    const std::string before = root.Read("DATA.DAT");
    if (before.size() != first.size() && before.size() != first.size() + kSize) ++torn_before_replay;
    ReplayNow(kSize);
    const std::string after = root.Read("DATA.DAT");
    // Killed before the append began, or with it whole.
    ASSERT_TRUE(after == first || after == first + appended) << "kill " << kill << ": " << after.size();
  }
  RecordProperty("torn_before_replay", torn_before_replay);
}

TEST_F(JournalTest, EmptyOrForeignJournalHoldsNothing) {
  root.Write("DATA.DAT", Pattern(146, 'a'));
  for (const std::string& journal : {std::string(), std::string("TLJ1"), Pattern(600, 'x')}) {
    root.Write("TUNELORE.JNL", journal);
    EXPECT_EQ(Outcome(ReplayNow(146)), kNothing);
  }
  EXPECT_EQ(root.Read("DATA.DAT"), Pattern(146, 'a'));
}

// Another program's append, as Renegade makes one: at the file's end as it is then.
void AppendAsAnotherProgram(const std::filesystem::path& file, const std::string& bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

std::span<const std::uint8_t> AsBytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST_F(JournalTest, AppendedTextGoesWhereTheFileEndsWhenItIsWrittenAndLeavesAnotherProgramsAppendWhole) {
  root.Write("MODS.EXT", "0123456789");
  root.Write("MODS.DIR", "old-record");
  {
    dos::Journal journal(std::move(*dos->Create("C:\\TUNELORE.JNL")), "C:\\TUNELORE.JNL");
    dos::File texts = std::move(*dos->Open("C:\\MODS.EXT"));
    const int text_target = *journal.Adopt(texts, "C:\\MODS.EXT", std::nullopt);
    dos::RecordFile listing(std::move(*dos->Open("C:\\MODS.DIR")), 10);
    ASSERT_EQ(listing.UseJournal(journal, "C:\\MODS.DIR"), dos::DosError::kNone);
    journal.BeginUnit();
    EXPECT_EQ(*journal.Append(text_target, AsBytes("AAAA")), 10u);
    ASSERT_EQ(listing.Write(AsBytes("new-record")), dos::DosError::kNone);
    ASSERT_EQ(journal.EndUnit(), dos::DosError::kNone);
    // The text is in the file at once; the listing record waits for its group.
    EXPECT_EQ(root.Read("MODS.EXT"), "0123456789AAAA");
    EXPECT_EQ(root.Read("MODS.DIR"), "old-record");
    AppendAsAnotherProgram(root / "MODS.EXT", "UPLOAD");
    EXPECT_EQ(*journal.Append(text_target, AsBytes("BBBB")), 20u);
    ASSERT_EQ(journal.Flush(), dos::DosError::kNone);
    EXPECT_EQ(root.Read("MODS.EXT"), "0123456789AAAAUPLOADBBBB");
    EXPECT_EQ(root.Read("MODS.DIR"), "new-record");
  }
}

TEST_F(JournalTest, AppendedRecordGoesOneBehindTheRecordsThereWhenItIsWritten) {
  root.Write("EXTENDED.DAT", "rec0rec1");
  dos::Journal journal(std::move(*dos->Create("C:\\TUNELORE.JNL")), "C:\\TUNELORE.JNL");
  dos::RecordFile texts(std::move(*dos->Open("C:\\EXTENDED.DAT")), 4);
  ASSERT_EQ(texts.UseJournal(journal, "C:\\EXTENDED.DAT"), dos::DosError::kNone);
  EXPECT_EQ(*texts.Append(AsBytes("new1"), 1), 3);
  AppendAsAnotherProgram(root / "EXTENDED.DAT", "upld");
  EXPECT_EQ(*texts.Append(AsBytes("new2"), 1), 6);
  // A partial record at the end counts as no record: it is the gap.
  AppendAsAnotherProgram(root / "EXTENDED.DAT", "up");
  EXPECT_EQ(*texts.Append(AsBytes("new3"), 1), 8);
  ASSERT_EQ(journal.Flush(), dos::DosError::kNone);
  EXPECT_EQ(root.Read("EXTENDED.DAT"), std::string("rec0rec1\0\0\0\0new1upld\0\0\0\0new2up\0\0new3", 36));
}

TEST_F(JournalTest, TextWrittenOverAnotherTextIsRefused) {
  root.Write("MODS.EXT", "old-text");
  const std::string journal_path = (root / "TUNELORE.JNL").string();
  const std::string old_text = "old-", new_text = "new-";
  const dos::EntryWrite write{"C:\\MODS.EXT", 0, AsBytes(old_text), AsBytes(new_text)};
  std::vector<std::uint8_t> entry(dos::EntryLength({&write, 1}));
  dos::MakeEntry(1, {&write, 1}, entry);
  root.WriteBytes("TUNELORE.JNL", entry);
  dos::Result<dos::File> journal = dos->Open("C:\\TUNELORE.JNL");
  const std::vector<dos::JournalTarget> targets{{"C:\\MODS.EXT", *dos->Identity("C:\\MODS.EXT"), std::nullopt}};
  dos::Result<dos::ReplayReport> report = dos::ReplayJournal(*dos, *journal, targets);
  ASSERT_TRUE(report.ok());
  EXPECT_TRUE(report->refused);
  EXPECT_EQ(report->why, "an entry writes 4 bytes over the text at byte 0 of C:\\MODS.EXT, whose texts are only ever appended");
  EXPECT_EQ(root.Read("MODS.EXT"), "old-text");
}

void WriteOutAndEnd(int signal_number) {
  dos::Journal::WriteHeldAtSignal();
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

// A record the journal holds (its group not due) is in its file when an end signal ends the
// program, where the journal is armed for it; not otherwise.
TEST_F(JournalTest, EndSignalLeavesEveryHeldRecordInItsFile) {
  for (const bool armed : {true, false}) {
    SCOPED_TRACE(armed ? "armed" : "not armed");
    root.Write("DATA.DAT", Pattern(146 * 3, 'a'));
    root.Write("MODS.EXT", "0123");
    const pid_t child = ::fork();
    if (child == 0) {
      dos::Journal journal(std::move(*dos->Create("C:\\TUNELORE.JNL")), "C:\\TUNELORE.JNL");
      dos::RecordFile file(std::move(*dos->Open("C:\\DATA.DAT")), 146);
      if (file.UseJournal(journal, "C:\\DATA.DAT") != dos::DosError::kNone) ::_exit(2);
      if (armed) journal.ArmForSignals();
      dos::File texts = std::move(*dos->Open("C:\\MODS.EXT"));
      const int text_target = *journal.Adopt(texts, "C:\\MODS.EXT", std::nullopt);
      const std::string fresh = Pattern(146, 'K');
      journal.BeginUnit();
      if (!journal.Append(text_target, AsBytes("text"))) ::_exit(2);
      if (file.Seek(1) != dos::DosError::kNone || file.Write(AsBytes(fresh)) != dos::DosError::kNone) ::_exit(2);
      if (journal.EndUnit() != dos::DosError::kNone) ::_exit(2);
      ::signal(SIGTERM, WriteOutAndEnd);
      ::raise(SIGTERM);
      ::_exit(3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(Record(146, 1), armed ? Pattern(146, 'K') : Pattern(146 * 3, 'a').substr(146, 146));
    EXPECT_EQ(root.Read("MODS.EXT"), "0123text");
  }
}

}  // namespace

