// Command words and child programs: no shell, the tail split at blanks.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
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

TEST(CommandWords, SplitAtEveryCodeUpToBlankWithoutQuoting) {
  // Spaces, a tab and code 1 separate words here, and a run of them gives no empty word. Code 0x7F
  // lies above the blank, so it stays in the word after x.
  EXPECT_EQ(dos::SplitWords("  GENERAL.DIR\t2 \x01x\x7f  "), (Words{"GENERAL.DIR", "2", "x\x7f"}));
  EXPECT_EQ(dos::SplitWords(""), Words{});
  EXPECT_EQ(dos::SplitWords("\"a b\""), (Words{"\"a", "b\""}));
  const char* argv[] = {"tunelore", "MY LIST.DIR", "2", ""};
  // The program name in argv[0] is skipped. An argument holding a blank is split again, so MY
  // LIST.DIR gives two words, and the empty last argument gives none.
  EXPECT_EQ(dos::CommandWords(4, argv), (Words{"MY", "LIST.DIR", "2"}));
  EXPECT_EQ(dos::CommandWords(1, argv), Words{});
}

// Starts no process: Run keeps what Exec passed for the test to compare, and its exit code 7 shows
// that Exec hands the runner's result back. An empty program means Run was not called.
class RecordingRunner : public host::ProcessRunner {
 public:
  host::ChildExit Run(const std::string& host_program, const std::vector<std::string>& args,
                     const std::string& host_cwd) override {
    program = host_program;
    // The parameter hides the field of the same name, so this-> is needed.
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

TEST_F(DosTest, ExecResolvesTheProgramAndRunsInTheCurrentDirectory) {
  root.Write("util/pkunzip.exe", "", 0755);
  root.MakeDir("tl/temp");
  ASSERT_EQ(dos->ChangeDir("\\TL\\TEMP"), DosError::kNone);
  RecordingRunner runner;
  host::ChildExit exit = *dos->Exec("C:\\UTIL\\PKUNZIP.EXE", "C:\\FILES\\SONG.ZIP  C:\\TL\\temp", runner);
  EXPECT_TRUE(exit.started);
  EXPECT_EQ(exit.exit_code, 7);
  EXPECT_EQ(runner.program, root / "util/pkunzip.exe");
  // Only the program and the directory become host paths; the words of the tail keep their DOS
  // form and case.
  EXPECT_EQ(runner.args, (Words{"C:\\FILES\\SONG.ZIP", "C:\\TL\\temp"}));
  EXPECT_EQ(runner.cwd, root / "tl/temp");

  RecordingRunner unused;
  EXPECT_EQ(dos->Exec("C:\\UTIL\\ARJ.EXE", "e x", unused).error(), DosError::kFileNotFound);
  // A directory named as the program is reported as not found, where Open would say access denied.
  EXPECT_EQ(dos->Exec("C:\\UTIL", "", unused).error(), DosError::kFileNotFound);
  EXPECT_TRUE(unused.program.empty());
}

TEST_F(DosTest, HostChildGetsPlainWordsAndNoShell) {
  std::filesystem::copy_file(DOS_ARGS_CHILD, root / "child.exe");
  root.MakeDir("work");
  ASSERT_EQ(dos->ChangeDir("WORK"), DosError::kNone);
  host::HostProcessRunner runner;
  host::ChildExit exit =
      *dos->Exec("\\CHILD.EXE", "a;touch PWNED $(touch PWNED2) `id` >OUT |cat &x 'q r'", runner);
  EXPECT_TRUE(exit.started);
  EXPECT_EQ(exit.exit_code, 0);
  EXPECT_EQ(root.Read("work/ARGS.TXT"),
            "a;touch\nPWNED\n$(touch\nPWNED2)\n`id`\n>OUT\n|cat\n&x\n'q\nr'\n");
  // A shell would have made PWNED, PWNED2 or OUT here, so the single entry must be the child's own
  // ARGS.TXT.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "work"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(DosTest, DirectoryLockIsExclusive) {
  root.MakeDir("temp");
  dos::Result<dos::DirectoryLock> first = dos->LockDirectory("TEMP");
  ASSERT_TRUE(first.ok());
  EXPECT_TRUE(first->held());
  // flock locks belong to the open file, so a second open in this process competes like
  // another process would.
  EXPECT_EQ(dos->LockDirectory("\\TEMP").error(), DosError::kAccessDenied);
  EXPECT_EQ(dos->LockDirectory("\\MISSING").error(), DosError::kPathNotFound);
  *first = dos::DirectoryLock();
  // Assigning an empty lock over first has released the directory, so it can be locked again.
  EXPECT_TRUE(dos->LockDirectory("temp").ok());
}

}  // namespace
}  // namespace dos_test
