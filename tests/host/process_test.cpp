// Child programs started by the host: exit codes, limits, signals and the parent's death.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>

#include "host/process.h"
#include "support/temp_folder.h"

namespace host_test {
namespace {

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
  const host::ChildExit chatty = host::RunChild(start);
  EXPECT_EQ(chatty.exit_code, 0);
  EXPECT_EQ(chatty.output.size(), host::kMaxChildOutput);
  EXPECT_TRUE(chatty.output.ends_with("\n19998\n19999\n"));

  // An ignored SIGXFSZ is given back its default, so the limit stops the child.
  host::IgnoreSignal(SIGXFSZ);
  start.args = {"--file=10000"};
  start.max_file_size = 4096;
  EXPECT_EQ(host::RunChild(start).exit_code, 128 + SIGXFSZ);
  EXPECT_EQ(std::filesystem::file_size(dir / "BIG"), 4096u);
  start.args = {"--file=4096"};
  EXPECT_EQ(host::RunChild(start).exit_code, 0);
  ::signal(SIGXFSZ, SIG_DFL);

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

// A child starts as from a shell: no signal blocked, none ignored, whatever the program that
// starts it blocks and ignores for itself. The kernel's own account of cat says so.
TEST(RunChild, ChildStartsWithNoSignalBlockedOrIgnored) {
  host::IgnoreSignal(SIGXFSZ);
  host::IgnoreSignal(SIGPIPE);
  host::IgnoreSignal(SIGHUP);
  sigset_t blocked, before;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGTERM);
  sigaddset(&blocked, SIGUSR1);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);

  host::ChildStart start;
  start.program = "/bin/cat";
  start.args = {"/proc/self/status"};
  const host::ChildExit exit = host::RunChild(start);

  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  for (int sig : {SIGXFSZ, SIGPIPE, SIGHUP}) ::signal(sig, SIG_DFL);
  ASSERT_TRUE(exit.started) << exit.start_errno;
  EXPECT_NE(exit.output.find("\nSigBlk:\t0000000000000000\n"), std::string::npos) << exit.output;
  EXPECT_NE(exit.output.find("\nSigIgn:\t0000000000000000\n"), std::string::npos) << exit.output;
}

bool Gone(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  for (int i = 0; i < 3 && stat >> field; ++i) {
  }
  return !stat || field == "Z";
}

// A program killed while its child runs: the child dies too, and the lock the program held,
// which the child inherited, is free once the kernel says the child has ended.
TEST(RunChild, ChildDiesWithItsParentAndHoldsTheLockTillThen) {
  support::TempFolder dir;
  std::filesystem::create_directory(dir / "temp");
  // The child says its process id on a pipe it inherits, as it inherits the lock.
  int said[2] = {-1, -1};
  ASSERT_EQ(::pipe(said), 0);
  const pid_t parent = ::fork();
  if (parent == 0) {
    ::close(said[0]);
    // Held as the DOS layer holds temp: flock on the folder, inherited by the child.
    const int held = ::open((dir / "temp").c_str(), O_RDONLY | O_DIRECTORY);
    host::ChildStart start;
    start.program = "/bin/sh";
    start.args = {"-c", "echo $$ >&" + std::to_string(said[1]) + "; exec sleep 30"};
    if (held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0) host::RunChild(start);
    ::_exit(1);
  }
  ::close(said[1]);
  // Its line, or the end of the pipe once every writer has gone without one.
  std::string line;
  char c = 0;
  while (::read(said[0], &c, 1) == 1 && c != '\n') line += c;
  ::close(said[0]);
  ASSERT_FALSE(line.empty()) << "the child never started";
  const pid_t child = std::stoi(line);
  const int ended_fd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  ASSERT_GE(ended_fd, 0) << std::strerror(errno);
  const int fd = ::open((dir / "temp").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);

  ::kill(parent, SIGKILL);
  ::waitpid(parent, nullptr, 0);
  // Readable once the child has ended: its descriptors, the lock's among them, are closed.
  pollfd ended{ended_fd, POLLIN, 0};
  ASSERT_EQ(::poll(&ended, 1, -1), 1);
  EXPECT_TRUE(Gone(child));
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << "the lock stayed held";
  ::close(fd);
  ::close(ended_fd);
}

}  // namespace
}  // namespace host_test
