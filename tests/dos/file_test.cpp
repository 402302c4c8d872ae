// Files as DOS programs see them: mode-2 opens, read-only files, records, error numbers.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>

#include "dos/dos.h"
#include "dos_fixture.h"

namespace dos_test {
namespace {

using dos::DosError;

// Views the characters in place without copying, so the text must outlive the span; the string
// literals passed here do. The closing zero is not part of the view.
std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Root passes the host's permission checks, and deleting depends on the directory's mode rather
// than the file's. The refusals must therefore be decided from the file's own mode bits, not left
// to a failing host call.
TEST_F(DosTest, ReadOnlyFilesRefuseOpenCreateAndDeleteEvenForRoot) {
  root.Write("locked.dat", "keep", 0444);
  EXPECT_EQ(dos->Open("LOCKED.DAT").error(), DosError::kAccessDenied);
  EXPECT_EQ(dos->Create("LOCKED.DAT").error(), DosError::kAccessDenied);
  EXPECT_EQ(dos->Delete("LOCKED.DAT"), DosError::kAccessDenied);
  EXPECT_EQ(root.Read("locked.dat"), "keep");

  // A write bit for anyone at all makes it an ordinary file.
  root.Write("group.dat", "g", 0464);
  EXPECT_TRUE(dos->Open("GROUP.DAT").ok());

  // From here on the file counts as ordinary, so the open and the delete that were refused above
  // succeed.
  EXPECT_EQ(dos->ClearReadOnly("LOCKED.DAT"), DosError::kNone);
  EXPECT_TRUE(dos->Open("LOCKED.DAT").ok());
  EXPECT_EQ(dos->Delete("LOCKED.DAT"), DosError::kNone);
  EXPECT_FALSE(root.Exists("locked.dat"));
}

TEST_F(DosTest, OpenCreateDeleteErrors) {
  root.MakeDir("sub");
  EXPECT_EQ(dos->Open("MISSING.DAT").error(), DosError::kFileNotFound);
  // A missing directory on the way is a path error, while a missing last name, as in the line
  // before, is a file error.
  EXPECT_EQ(dos->Open("\\NODIR\\MISSING.DAT").error(), DosError::kPathNotFound);
  EXPECT_EQ(dos->Open("SUB").error(), DosError::kAccessDenied);
  EXPECT_EQ(dos->Open("*.*").error(), DosError::kFileNotFound);
  EXPECT_EQ(dos->Create("\\NODIR\\NEW.DAT").error(), DosError::kPathNotFound);
  EXPECT_EQ(dos->Create("SUB").error(), DosError::kAccessDenied);
  // A wildcard is refused in both calls, but with different numbers: Create gives path not found,
  // where Open gives file not found for *.* above.
  EXPECT_EQ(dos->Create("SONG?.MOD").error(), DosError::kPathNotFound);
  EXPECT_EQ(dos->Delete("MISSING.DAT"), DosError::kFileNotFound);
  EXPECT_EQ(dos->Delete("SUB"), DosError::kAccessDenied);
  EXPECT_TRUE(root.Exists("sub"));
}

// The program's own files: an ordinary file with one name, never through a link.
TEST_F(DosTest, OwnFilesAreOrdinaryFilesWithOneNameReachedWithoutALink) {
  root.Write("victim.txt", "keep");
  root.MakeDir("sub");
  ASSERT_EQ(::link((root / "victim.txt").c_str(), (root / "second.txt").c_str()), 0);
  ASSERT_EQ(::symlink((root / "victim.txt").c_str(), (root / "linked.txt").c_str()), 0);
  ASSERT_EQ(::symlink((root / "nowhere.txt").c_str(), (root / "dangling.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo((root / "pipe.txt").c_str(), 0666), 0);
  struct Case {
    const char* name;
    dos::Dos::Refusal::Kind kind;
  };
  using Kind = dos::Dos::Refusal::Kind;
  // Links of either sort are kNotOwn, whether or not the target exists; a pipe and a directory are
  // kNoFile. The dangling link is named in its exact case because another case would not find it.
  for (const Case& c : {Case{"SECOND.TXT", Kind::kNotOwn}, Case{"LINKED.TXT", Kind::kNotOwn},
                        Case{"dangling.txt", Kind::kNotOwn}, Case{"PIPE.TXT", Kind::kNoFile}, Case{"SUB", Kind::kNoFile}}) {
    // Creating and appending must be refused as well as opening, since following a link there
    // would empty or extend victim.txt, or make nowhere.txt.
    for (dos::Dos::Own how : {dos::Dos::Own::kOpen, dos::Dos::Own::kCreate, dos::Dos::Own::kAppend})
      EXPECT_EQ(dos->OpenOwn(c.name, how).error(), DosError::kAccessDenied) << c.name;
    EXPECT_EQ(dos->Delete(c.name), DosError::kAccessDenied) << c.name;
    EXPECT_EQ(dos->WhyRefused(c.name).kind, c.kind) << c.name;
  }
  // The count is that of hard links: victim.txt and second.txt are two names of one file.
  EXPECT_EQ(dos->WhyRefused("SECOND.TXT").names, 2u);
  // Searching backwards from position 0 can match only at the start, so this checks the beginning
  // of the text and leaves the rest open.
  EXPECT_EQ(dos->WhyRefused("LINKED.TXT").text.rfind("it is a symbolic link to " + (root / "victim.txt").string(), 0), 0u);
  EXPECT_EQ(root.Read("victim.txt"), "keep");
  EXPECT_FALSE(root.Exists("nowhere.txt"));
  EXPECT_TRUE(dos->IsLink("dangling.txt"));
  // A dangling link found only in another case leads nowhere: the name as written is a new
  // file of the program's own beside it, and nothing is made where the link points.
  EXPECT_TRUE(dos->OpenOwn("DANGLING.TXT", dos::Dos::Own::kCreate).ok());
  EXPECT_FALSE(root.Exists("nowhere.txt"));
  // VICTIM.TXT still has two names at this point, but neither is a symbolic link, and IsLink tells
  // of those alone.
  EXPECT_FALSE(dos->IsLink("VICTIM.TXT"));
  // Once the second name is gone, the file is the program's own again.
  ASSERT_EQ(::unlink((root / "second.txt").c_str()), 0);
  // linked.txt still points here, but a symbolic link does not add to the file's names, so it does
  // not stand in the way.
  EXPECT_TRUE(dos->OpenOwn("VICTIM.TXT", dos::Dos::Own::kAppend).ok());
  EXPECT_EQ(dos->Delete("VICTIM.TXT"), DosError::kNone);
}

TEST_F(DosTest, OpenForReadingTakesReadOnlyFilesAndWritesNothing) {
  root.Write("locked.dat", "keep", 0444);
  root.MakeDir("sub");
  auto opened = dos->OpenForReading("LOCKED.DAT");
  ASSERT_TRUE(opened.ok());
  std::array<std::uint8_t, 8> out{};
  // The buffer has room for 8 bytes and the file holds 4: a read that meets the end gives the
  // shorter count, not an error.
  EXPECT_EQ(*opened->ReadAt(0, out), 4u);
  EXPECT_FALSE(opened->WriteAt(0, Bytes("x")).ok());
  EXPECT_EQ(root.Read("locked.dat"), "keep");
  EXPECT_EQ(dos->OpenForReading("MISSING.DAT").error(), DosError::kFileNotFound);
  EXPECT_EQ(dos->OpenForReading("\\NODIR\\MISSING.DAT").error(), DosError::kPathNotFound);
  EXPECT_EQ(dos->OpenForReading("SUB").error(), DosError::kAccessDenied);
  EXPECT_EQ(dos->OpenForReading("*.*").error(), DosError::kFileNotFound);
}

TEST_F(DosTest, CreateReplacesAndKeepsTheNameAsWritten) {
  root.Write("old.dat", "old contents");
  {
    // The block ends the File's life before the contents are checked through the host. OLD.DAT
    // finds old.dat, which is emptied under its existing name; only a new file takes the case as
    // written.
    dos::Result<dos::File> file = dos->Create("OLD.DAT");
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(*file->Size(), 0u);
    EXPECT_EQ(*file->WriteAt(0, Bytes("new")), 3u);
  }
  EXPECT_EQ(root.Read("old.dat"), "new");
  ASSERT_TRUE(dos->Create("NEW.DAT").ok());
  EXPECT_TRUE(root.Exists("NEW.DAT"));
  EXPECT_EQ(ReadAll("new.dat"), "");  // the cache knows the new file at once
}

TEST_F(DosTest, RecordsWholeRecordsOnly) {
  root.Write("list.dir", "AAAABBBBCC");  // two records of 4 and a partial one
  dos::Result<dos::File> file = dos->Open("LIST.DIR");
  ASSERT_TRUE(file.ok());
  // The record file takes over the open file, so the result it was moved from must not be used
  // afterwards.
  dos::RecordFile records(std::move(*file), 4);
  // 10 bytes divided by 4 give 2 whole records, with 2 bytes over.
  EXPECT_EQ(*records.RecordCount(), 2);
  std::array<std::uint8_t, 4> record{};
  EXPECT_FALSE(*records.Eof());
  EXPECT_EQ(records.Read(record), DosError::kNone);
  EXPECT_EQ(std::string(record.begin(), record.end()), "AAAA");
  EXPECT_EQ(records.Read(record), DosError::kNone);
  EXPECT_EQ(std::string(record.begin(), record.end()), "BBBB");
  EXPECT_TRUE(*records.Eof());  // the partial record does not count
  EXPECT_EQ(records.Read(record), DosError::kReadPastEnd);
  // A negative record number is refused with the same error as a read behind the end.
  EXPECT_EQ(records.Seek(-1), DosError::kReadPastEnd);

  ASSERT_EQ(records.Seek(1), DosError::kNone);
  EXPECT_EQ(records.Write(Bytes("bbbb")), DosError::kNone);
  // The position counts records, not bytes: from record 1, one write moves it to 2.
  EXPECT_EQ(records.position(), 2);
  EXPECT_EQ(records.Close(), DosError::kNone);
  EXPECT_EQ(root.Read("list.dir"), "AAAAbbbbCC");
}

TEST_F(DosTest, RecordsReadAheadAreThoseOfTheFileWithItsOwnWrites) {
  root.Write("list.dir", "AAAABBBBCCCCDDDDEE");  // four records of 4 and a partial one
  dos::Result<dos::File> file = dos->Open("LIST.DIR");
  ASSERT_TRUE(file.ok());
  dos::RecordFile records(std::move(*file), 4);
  // 9 bytes hold two whole records of 4; the ninth byte is not used. The first read can thus bring
  // in BBBB as well, and the write to record 1 below must not leave that old copy to be read.
  records.ReadAhead(9);  // two records at a time
  std::array<std::uint8_t, 4> record{};
  // A failed read gives a word that matches no record, so the comparison fails instead of passing
  // on what an earlier read left in the buffer.
  const auto read = [&] {
    const DosError error = records.Read(record);
    return error == DosError::kNone ? std::string(record.begin(), record.end()) : "error";
  };
  EXPECT_EQ(read(), "AAAA");
  // A record written is read back as written, here and from the file.
  ASSERT_EQ(records.Seek(1), DosError::kNone);
  EXPECT_EQ(records.Write(Bytes("bbbb")), DosError::kNone);
  ASSERT_EQ(records.Seek(1), DosError::kNone);
  EXPECT_EQ(read(), "bbbb");
  EXPECT_EQ(read(), "CCCC");
  EXPECT_EQ(read(), "DDDD");
  EXPECT_EQ(records.Read(record), DosError::kReadPastEnd);  // the partial record
  // Back before what was read last, and a block of records larger than what is read ahead.
  ASSERT_EQ(records.Seek(0), DosError::kNone);
  EXPECT_EQ(read(), "AAAA");
  ASSERT_EQ(records.Seek(0), DosError::kNone);
  std::array<std::uint8_t, 16> block{};
  // The block's 16 bytes are 4 records, twice what is read ahead, and the result counts records.
  // It must include the changed record 1.
  EXPECT_EQ(*records.ReadBlock(block), 4u);
  EXPECT_EQ(std::string(block.begin(), block.end()), "AAAAbbbbCCCCDDDD");
  EXPECT_EQ(records.Close(), DosError::kNone);
  EXPECT_EQ(root.Read("list.dir"), "AAAAbbbbCCCCDDDDEE");
}

TEST_F(DosTest, WritingBehindTheEndLeavesZeros) {
  dos::Result<dos::File> file = dos->Create("GAP.DAT");
  ASSERT_TRUE(file.ok());
  dos::RecordFile records(std::move(*file), 3);
  // Seeking behind the end of an empty file is allowed. Record 2 of 3 bytes starts at byte 6, so
  // the write makes 9 bytes, which is 3 records.
  ASSERT_EQ(records.Seek(2), DosError::kNone);
  ASSERT_EQ(records.Write(Bytes("xyz")), DosError::kNone);
  EXPECT_EQ(*records.RecordCount(), 3);
  EXPECT_EQ(root.Read("GAP.DAT"), std::string(6, '\0') + "xyz");
}

TEST_F(DosTest, BlocksGiveTheCountDone) {
  root.Write("src.dat", std::string(2500, 'x'));
  // With records of one byte, the counts ReadBlock gives are bytes.
  dos::RecordFile source(std::move(*dos->Open("SRC.DAT")), 1);
  std::array<std::uint8_t, 1000> block{};
  std::vector<std::size_t> counts;
  for (;;) {
    dos::Result<std::size_t> n = source.ReadBlock(block);
    ASSERT_TRUE(n.ok());
    // The end of the file is a count of 0, not an error, and it ends the loop after 1000, 1000 and
    // 500 bytes.
    if (*n == 0) break;
    counts.push_back(*n);
  }
  EXPECT_EQ(counts, (std::vector<std::size_t>{1000, 1000, 500}));
}

// A write that meets the file size limit is error 101, whether the host cuts it short or
// refuses it. Runs in a child so the limit stays there.
TEST_F(DosTest, WriteOverTheSizeLimitIsError101) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // The first record takes 8 of the 10 bytes, which leaves room for 2 of the second. SIGXFSZ
    // would end the process by default; while it is ignored, a write that finds no room fails with
    // EFBIG.
    rlimit limit{10, 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    dos::Result<dos::File> file = dos->Create("BIG.DAT");
    // A failed expectation in the child would not reach the parent's test run, so the exit code
    // names the step that failed. _exit also skips the exit handlers copied by the fork.
    if (!file) ::_exit(1);
    dos::RecordFile records(std::move(*file), 8);
    if (records.Write(Bytes("12345678")) != DosError::kNone) ::_exit(2);
    if (records.Write(Bytes("12345678")) != DosError::kDiskWrite) ::_exit(3);  // short
    if (records.Write(Bytes("12345678")) != DosError::kDiskWrite) ::_exit(4);  // refused
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The exit code means something only if the child ended by itself; one killed by a signal stops
  // the test here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DosErrors, NumbersAndReport) {
  EXPECT_EQ(dos::IoErrorReport(DosError::kReadPastEnd, "reading", "TUNELORE.CFG"),
            "I/O error 100 (read past end of file) reading TUNELORE.CFG");
  EXPECT_EQ(dos::IoErrorReport(DosError::kAccessDenied, "deleting", "C:\\TL\\TEMP\\X.MOD"),
            "I/O error 5 (access denied) deleting C:\\TL\\TEMP\\X.MOD");
  struct Case {
    int err;
    DosError error;
  };
  // The list's type is spelled out because a loop cannot deduce it from nested braces. Several
  // host errors share one DOS number, and EFBIG must be kDiskWrite for the size limit test above
  // to get its error.
  for (const Case& c : std::initializer_list<Case>{{ENOENT, DosError::kFileNotFound},
                                                   {ENOTDIR, DosError::kPathNotFound},
                                                   {EMFILE, DosError::kTooManyOpenFiles},
                                                   {ENFILE, DosError::kTooManyOpenFiles},
                                                   {EACCES, DosError::kAccessDenied},
                                                   {EPERM, DosError::kAccessDenied},
                                                   {EROFS, DosError::kAccessDenied},
                                                   {EISDIR, DosError::kAccessDenied},
                                                   {ENOSPC, DosError::kDiskWrite},
                                                   {EFBIG, DosError::kDiskWrite},
                                                   {EIO, DosError::kGeneralFailure}}) {
    EXPECT_EQ(dos::FromErrno(c.err), c.error) << c.err;
  }
}

}  // namespace
}  // namespace dos_test
