// One child serving command line after command line: its answers, and what becomes of a
// request when the child crashes, hangs or has gone between two requests.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/manual_clock.h"
#include "host/serving.h"
#include "support/temp_folder.h"

namespace dos_test {
namespace {
namespace fs = std::filesystem;

// The limit handed to each served program and runner here. The hang case spells it out in its
// expected message, so the two change together.
constexpr std::int64_t kLimitMs = 300;

// The option is the only argument, and the child serves only when it gets exactly that one;
// otherwise it would print "once" and end.
host::ChildStart ServingStart(const std::string& program = SERVING_CHILD) {
  host::ChildStart start;
  start.program = program;
  start.args = {std::string(host::kServeOption)};
  return start;
}

// The word lands in argv[1], where the child looks for it, and cwd is the directory the child
// prints back.
host::ServedRequest Request(const fs::path& cwd, const std::string& word) {
  return {cwd.string(), {SERVING_CHILD, word}};
}

// Reads the third field of the stat line, the state, behind the pid and the name in brackets.
// Splitting at blanks works because "(serving_child)" holds none. A zombie still has its stat
// file, so "Z" counts as not alive; a missing file fails the stream and gives false too.
bool Alive(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field;
  for (int i = 0; i < 3 && stat >> field; ++i) {
  }
  return stat && field != "Z";
}

TEST(ServedProgram, OneChildAnswersEveryRequestInTheDirectoryNamed) {
  support::TempFolder dir;
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  host::ManualClock clock;
  host::ServedProgram served(ServingStart(), kLimitMs, clock);
  EXPECT_EQ(served.pid(), -1);  // started at the first request

  const host::ChildExit first = served.Serve(Request(dir / "a", "exit=0"));
  // Kept from the first request, so that the last check can show the same process answered all
  // three.
  const int pid = served.pid();
  const host::ChildExit second = served.Serve(Request(dir / "b", "exit=3"));
  const host::ChildExit stray = served.Serve(Request(dir / "a", "stray"));

  EXPECT_TRUE(first.started);
  EXPECT_EQ(first.exit_code, 0);
  EXPECT_EQ(first.output, (dir / "a").string() + "\n");
  EXPECT_EQ(second.exit_code, 3);
  EXPECT_EQ(second.output, (dir / "b").string() + "\n");
  // What it wrote outside its answer comes first, as it came first.
  EXPECT_EQ(stray.output, "stray " + (dir / "a").string() + "\n");
  EXPECT_EQ(served.pid(), pid);
}

// One way for a request to fail: the word that brings it about, and the exit code and whole output
// expected for it.
struct FailureCase {
  const char* word;
  int exit_code;
  const char* output;
  bool time_runs_on = false;  // the clock moves on while the child gives no answer
};

// Names the case in gtest's messages, which would otherwise show the struct as raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.word; }

class ServedFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ServedFailureTest, FailsThatRequestAloneAndAFreshChildServesTheNext) {
  const FailureCase& c = GetParam();
  support::TempFolder dir;
  host::ManualClock clock;
  host::ServedProgram served(ServingStart(), kLimitMs, clock);
  // A first answer proves a working child, whose pid the checks below follow; without it they
  // would mean nothing.
  ASSERT_EQ(served.Serve(Request(dir.path(), "exit=0")).exit_code, 0);
  const int pid = served.pid();

  // Set for the failing request alone. The crash case leaves it off, so its result comes from the
  // child's end and not from the limit.
  clock.runs_on_when_idle = c.time_runs_on;
  const host::ChildExit failed = served.Serve(Request(dir.path(), c.word));
  clock.runs_on_when_idle = false;

  EXPECT_TRUE(failed.started);
  EXPECT_EQ(failed.exit_code, c.exit_code);
  EXPECT_EQ(failed.output, c.output);
  // No child is held after a failure; the next request has to start one.
  EXPECT_EQ(served.pid(), -1);
  EXPECT_FALSE(Alive(pid));
  const host::ChildExit next = served.Serve(Request(dir.path(), "exit=0"));
  EXPECT_EQ(next.exit_code, 0);
  EXPECT_EQ(next.output, dir.path().string() + "\n");
  EXPECT_NE(served.pid(), pid);
}

// A child ended by a signal is reported as 128 plus the signal's number: 134 for SIGABRT, 137 for
// SIGKILL. The words also become the test names, so they must stay alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Failures, ServedFailureTest,
    ::testing::Values(FailureCase{"crash", 128 + SIGABRT, "dying\n"},
                      FailureCase{"hang", 128 + SIGKILL, "serving_child: no answer within 300 ms; stopped\n", true}),
    [](const auto& info) { return std::string(info.param.word); });

TEST(ServedProgram, AChildGoneBetweenRequestsIsStartedAgainForTheNext) {
  support::TempFolder dir;
  host::ManualClock clock;
  host::ServedProgram served(ServingStart(), kLimitMs, clock);
  ASSERT_EQ(served.Serve(Request(dir.path(), "exit=0")).exit_code, 0);
  const int pid = served.pid();
  // Readable once the kernel has ended the child.
  const int ended_fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  ASSERT_GE(ended_fd, 0);
  ::kill(pid, SIGKILL);
  // kill only sends the signal; waiting here without a limit makes sure the child has ended before
  // the next request, so the test does not depend on timing.
  pollfd ended{ended_fd, POLLIN, 0};
  ASSERT_EQ(::poll(&ended, 1, -1), 1);
  ::close(ended_fd);

  const host::ChildExit next = served.Serve(Request(dir.path(), "exit=4"));

  // The request succeeds although the old child was dead when it came: the loss is not charged to
  // it.
  EXPECT_TRUE(next.started);
  EXPECT_EQ(next.exit_code, 4);
  EXPECT_NE(served.pid(), pid);
}

TEST(ServedProgram, ProgramThatCannotStartSaysWhy) {
  support::TempFolder dir;
  host::ManualClock clock;
  host::ServedProgram served(ServingStart((dir / "missing").string()), kLimitMs, clock);
  const host::ChildExit exit = served.Serve(Request(dir.path(), "exit=0"));
  EXPECT_FALSE(exit.started);
  EXPECT_EQ(exit.start_errno, ENOENT);
}

TEST(ServedProgram, ChildEndsWithTheServedProgram) {
  support::TempFolder dir;
  int pid = -1;
  {
    // Declared before the served program and so destroyed after it. The block's end is what ends
    // the child; pid lives outside to be looked up afterwards.
    host::ManualClock clock;
  host::ServedProgram served(ServingStart(), kLimitMs, clock);
    served.Serve(Request(dir.path(), "exit=0"));
    pid = served.pid();
    EXPECT_TRUE(Alive(pid));
  }
  // Waited for: neither running nor left as a zombie.
  EXPECT_FALSE(fs::exists("/proc/" + std::to_string(pid)));
}

// The runner serves a program by what file it is: a link to it is served, a copy of it under
// its very name is another program and runs once per command line.
TEST(ServingProcessRunner, ServesByIdentityNotByName) {
  support::TempFolder dir;
  fs::create_directories(dir / "link");
  fs::create_directories(dir / "copy");
  fs::create_symlink(SERVING_CHILD, dir / "link/serving_child");
  fs::copy_file(SERVING_CHILD, dir / "copy/serving_child");
  fs::permissions(dir / "copy/serving_child", fs::perms::owner_all);
  host::ManualClock clock;
  // One of the two programs to serve does not exist, which must not keep the other from being
  // served.
  host::ServingProcessRunner runner({SERVING_CHILD, (dir / "missing").string()},
                                    {std::string(host::kServeOption)}, kLimitMs, clock, host::EnvironmentOf(environ));

  const host::ChildExit linked = runner.Run((dir / "link/serving_child").string(), {"exit=5"}, dir.path());
  // Run the ordinary way, the copy gets "exit=5" as its only argument, which is not the serve
  // option, so it prints "once" and ends with 0 instead of 5.
  const host::ChildExit copied = runner.Run((dir / "copy/serving_child").string(), {"exit=5"}, dir.path());
  const host::ChildExit other = runner.Run("/bin/true", {}, dir.path());

  EXPECT_EQ(linked.exit_code, 5);
  EXPECT_EQ(linked.output, dir.path().string() + "\n");
  EXPECT_EQ(copied.exit_code, 0);
  EXPECT_EQ(copied.output, "once");
  EXPECT_TRUE(other.started);
  EXPECT_EQ(other.exit_code, 0);
}

}  // namespace
}  // namespace dos_test
