// Command words and child programs: no shell, the tail split at blanks.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "dos/command_words.h"
#include "dos/dos.h"
#include "dos_fixture.h"

namespace dos_test {
namespace {

using dos::DosError;
using Words = std::vector<std::string>;

// Tab and \x01 lie below blank and separate words, while \x7f lies above it and stays in its word.
// Quotes are ordinary characters, so "a b" in quotes becomes two words, each keeping its quote
// mark.
TEST(CommandWords, SplitAtEveryCodeUpToBlankWithoutQuoting) {
  EXPECT_EQ(dos::SplitWords("  GENERAL.DIR\t2 \x01x\x7f  "), (Words{"GENERAL.DIR", "2", "x\x7f"}));
  EXPECT_EQ(dos::SplitWords(""), Words{});
  EXPECT_EQ(dos::SplitWords("\"a b\""), (Words{"\"a", "b\""}));
  const char* argv[] = {"tunelore", "MY LIST.DIR", "2", ""};
  // The program name in argv[0] is left out and each further argument is split again: "MY
  // LIST.DIR" gives two words, the empty last argument none.
  EXPECT_EQ(dos::CommandWords(4, argv), (Words{"MY", "LIST.DIR", "2"}));
  EXPECT_EQ(dos::CommandWords(1, argv), Words{});
}

// Starts nothing: it keeps what the last Run was given and reports a child that ended with 7, a
// code unlike the usual 0 or 1, so a test can see that Exec passes the runner's result through.
class RecordingRunner : public host::ProcessRunner {
 public:
  host::ChildExit Run(const std::string& host_program, const std::vector<std::string>& args,
                     const std::string& host_cwd) override {
    program = host_program;
    // The parameter hides the field of the same name, hence this->.
    this->args = args;
    cwd = host_cwd;
    host::ChildExit exit;
    exit.started = true;
    exit.exit_code = 7;
    return exit;
  }
  std::string program;
  Words args;
  std::string cwd;
};

// Exec turns the DOS program path into a host path, splits the tail into words and takes the
// working directory from the last ChangeDir. The words themselves stay DOS text: C:\TL\temp
// reaches the runner untranslated.
TEST_F(DosTest, ExecResolvesTheProgramAndRunsInTheCurrentDirectory) {
  root.Write("util/pkunzip.exe", "", 0755);
  root.MakeDir("tl/temp");
  ASSERT_EQ(dos->ChangeDir("\\TL\\TEMP"), DosError::kNone);
  RecordingRunner runner;
  // The two blanks in the tail must not produce an empty word between the two paths.
  host::ChildExit exit = *dos->Exec("C:\\UTIL\\PKUNZIP.EXE", "C:\\FILES\\SONG.ZIP  C:\\TL\\temp", runner);
  EXPECT_TRUE(exit.started);
  EXPECT_EQ(exit.exit_code, 7);
  EXPECT_EQ(runner.program, root / "util/pkunzip.exe");
  EXPECT_EQ(runner.args, (Words{"C:\\FILES\\SONG.ZIP", "C:\\TL\\temp"}));
  EXPECT_EQ(runner.cwd, root / "tl/temp");

  // The failures must be found before the runner is called, which shows in its program staying
  // empty. A directory given as the program, here C:\UTIL, is also file not found.
  RecordingRunner unused;
  EXPECT_EQ(dos->Exec("C:\\UTIL\\ARJ.EXE", "e x", unused).error(), DosError::kFileNotFound);
  EXPECT_EQ(dos->Exec("C:\\UTIL", "", unused).error(), DosError::kFileNotFound);
  EXPECT_TRUE(unused.program.empty());
}

TEST_F(DosTest, HostChildGetsPlainWordsAndNoShell) {
  std::filesystem::copy_file(DOS_ARGS_CHILD, root / "child.exe");
  root.MakeDir("work");
  // The current directory is now WORK, so the program is named from the root with a leading
  // backslash, while what the child writes lands in work.
  ASSERT_EQ(dos->ChangeDir("WORK"), DosError::kNone);
  host::HostProcessRunner runner;
  host::ChildExit exit =
      *dos->Exec("\\CHILD.EXE", "a;touch PWNED $(touch PWNED2) `id` >OUT |cat &x 'q r'", runner);
  EXPECT_TRUE(exit.started);
  EXPECT_EQ(exit.exit_code, 0);
  // The nine blanks of the tail make ten words, which arrive one per line. A shell would have
  // acted on the semicolon, $( ), backquotes, > and | and would have joined 'q r' into one word.
  EXPECT_EQ(root.Read("work/ARGS.TXT"),
            "a;touch\nPWNED\n$(touch\nPWNED2)\n`id`\n>OUT\n|cat\n&x\n'q\nr'\n");
  // ARGS.TXT must be the sole entry: a shell at work would have left files such as PWNED or OUT
  // beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "work"),
                          std::filesystem::directory_iterator()),
            1);
}

// A child ended by a signal reports 128 plus the signal number, here 128 + 15 = 143 for SIGTERM,
// and still counts as started. Only a program that could not be run at all has started false.
TEST(HostProcessRunner, ExitCodes) {
  support::TempFolder dir;
  host::HostProcessRunner runner;
  EXPECT_EQ(runner.Run(DOS_ARGS_CHILD, {"--exit=3"}, dir.path()).exit_code, 3);
  host::ChildExit killed = runner.Run(DOS_ARGS_CHILD, {"--signal"}, dir.path());
  EXPECT_TRUE(killed.started);
  EXPECT_EQ(killed.exit_code, 128 + 15);
  EXPECT_FALSE(runner.Run(dir / "missing", {}, dir.path()).started);
}

TEST(RunChild, CatchesOutputLimitsFilesAndSaysWhyItCouldNotStart) {
  support::TempFolder dir;
  host::ChildStart start;
  start.program = DOS_ARGS_CHILD;
  start.cwd = dir.path();

  start.args = {"--out=all went wrong"};
  EXPECT_EQ(host::RunChild(start).output, "all went wrong!");

  // Only the end of a long output is kept, and all of it is read.
  start.args = {"--chatter=20000"};
  // Exit code 0 shows that the child could write to its end; had reading stopped at the cap, it
  // could have blocked on a full pipe.
  const host::ChildExit chatty = host::RunChild(start);
  EXPECT_EQ(chatty.exit_code, 0);
  EXPECT_EQ(chatty.output.size(), host::kMaxChildOutput);
  EXPECT_TRUE(chatty.output.ends_with("\n19998\n19999\n"));

  // An ignored SIGXFSZ is given back its default, so the limit stops the child.
  host::IgnoreSignal(SIGXFSZ);
  start.args = {"--file=10000"};
  // The limit stays in start for the runs below. It is inclusive: of 10000 bytes the first 4096
  // reach the file before the signal comes, and a file of exactly 4096 passes.
  start.max_file_size = 4096;
  EXPECT_EQ(host::RunChild(start).exit_code, 128 + SIGXFSZ);
  EXPECT_EQ(std::filesystem::file_size(dir / "BIG"), 4096u);
  start.args = {"--file=4096"};
  EXPECT_EQ(host::RunChild(start).exit_code, 0);
  ::signal(SIGXFSZ, SIG_DFL);

  // The rows are a missing program, a missing working directory and a file without execute
  // permission. ARGS.TXT has to exist for the last one, left in dir by the runs above; a missing
  // file would give ENOENT instead of EACCES.
  for (const auto& [program, cwd, error] :
       {std::tuple{(dir / "missing").string(), dir.path(), ENOENT},
        std::tuple{std::string(DOS_ARGS_CHILD), dir / "none", ENOENT},
        std::tuple{(dir / "ARGS.TXT").string(), dir.path(), EACCES}}) {
    start.program = program;
    start.cwd = cwd;
    const host::ChildExit exit = host::RunChild(start);
    EXPECT_FALSE(exit.started) << program;
    EXPECT_EQ(exit.start_errno, error) << program;
  }
}

// The third field of /proc/PID/stat is the process state. A missing file makes the stream fail and
// counts as gone, and so does a zombie (Z), which has already closed its files and so dropped its
// locks. Splitting at blanks works as long as the command name, the second field, holds none.
bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  for (int i = 0; i < 3 && stat >> field; ++i) {
  }
  return !stat || field == "Z";
}

// A program killed while its child runs: the child dies too, and the lock the program held,
// which the child inherited, is free only once the child has gone.
TEST(RunChild, ChildDiesWithItsParentAndHoldsTheLockTillThen) {
  support::TempFolder dir;
  std::filesystem::create_directory(dir / "temp");
  const pid_t parent = ::fork();
  if (parent == 0) {
    // The lock is taken after the fork, so this test process holds no copy of it.
    auto dos = dos::Dos::Start(*dos::DriveMap::Parse("C=" + dir.path().string()),
                               dir.path().string());
    auto lock = (*dos)->LockDirectory("TEMP");
    host::ChildStart start;
    start.program = "/bin/sleep";
    start.args = {"30"};
    // RunChild waits for the sleep, so the forked process normally stays here until it is killed.
    // Should it get past this line, _exit ends it without running the rest of the test program.
    if (lock.ok()) host::RunChild(start);
    ::_exit(1);
  }
  pid_t child = 0;
  // Looks for the sleeping child up to 200 times, 10 ms apart, about 2 seconds, as the fork and
  // the lock take an unknown time.
  for (int i = 0; i < 200 && child == 0; ++i) {
    std::ifstream children("/proc/" + std::to_string(parent) + "/task/" +
                           std::to_string(parent) + "/children");
    if (!(children >> child)) {
      child = 0;
      ::usleep(10000);
    }
  }
  ASSERT_NE(child, 0);
  const int fd = ::open((dir / "temp").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // LOCK_NB makes flock fail at once instead of waiting while the lock is held.
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);

  ::kill(parent, SIGKILL);
  ::waitpid(parent, nullptr, 0);
  // About 3 seconds of tries, far less than the 30 seconds the child would sleep, so a lock that
  // comes free means the child was killed and did not simply finish.
  int tries = 0;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0 && tries++ < 300) ::usleep(10000);
  EXPECT_LT(tries, 300) << "the lock stayed held";
  EXPECT_TRUE(Gone(child));
  ::close(fd);
}

TEST_F(DosTest, DirectoryLockIsExclusive) {
  root.MakeDir("temp");
  dos::Result<dos::DirectoryLock> first = dos->LockDirectory("TEMP");
  ASSERT_TRUE(first.ok());
  EXPECT_TRUE(first->held());
  // flock locks belong to the open file, so a second open in this process competes like
  // another process would.
  EXPECT_EQ(dos->LockDirectory("\\TEMP").error(), DosError::kAccessDenied);
  // A directory that does not exist gives a different error from one already locked, so callers
  // can tell the two apart.
  EXPECT_EQ(dos->LockDirectory("\\MISSING").error(), DosError::kPathNotFound);
  *first = dos::DirectoryLock();
  // Assigning an empty lock over the first one has released it, so the same directory can be
  // locked again.
  EXPECT_TRUE(dos->LockDirectory("temp").ok());
}

}  // namespace
}  // namespace dos_test
