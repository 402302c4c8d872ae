#include "host/spawn.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace host {
namespace {

// The kernel's own form of a signal action (x86-64 and the generic layout). The C library's
// sigaction refuses the two signals it keeps for its threads (32 and 33), which the program
// that started ours may still have left ignored; the system call sets them back too.
struct KernelSigaction {
  void (*handler)(int);
  unsigned long flags;
  void (*restorer)();
  std::uint64_t mask;
};

// In the child, between vfork and exec: only system calls, no allocation, nothing written in
// the memory it shares with the parent but *error, the errno of the step that failed.
[[noreturn]] void StartInChild(const ChildStart& start, pid_t parent, int in_fd, int out_fd,
                               char* const* argv, char* const* envp, volatile int* error) {
  // A parent that died before this line is no longer ours: getppid tells.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
  int failed = 0;
  if (::dup2(in_fd, STDIN_FILENO) < 0 || ::dup2(out_fd, STDOUT_FILENO) < 0 ||
      ::dup2(out_fd, STDERR_FILENO) < 0)
    failed = errno;
  if (!failed && start.own_session && ::setsid() < 0) failed = errno;
  if (!failed && !start.cwd.empty() && ::chdir(start.cwd.c_str()) != 0) failed = errno;
  if (!failed && start.max_file_size != 0) {
    const rlimit limit{start.max_file_size, start.max_file_size};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) failed = errno;
  }
  if (!failed) {
    // Handlers fall back to the default by exec itself; ignored signals and the mask do not,
    // so every signal is set back: a child starts as it would from a shell. The parent's
    // handlers must not run here meanwhile: every signal stays blocked until exec.
    const KernelSigaction default_action{SIG_DFL, 0, nullptr, 0};
    for (int sig = 1; sig < NSIG; ++sig)
      if (sig != SIGKILL && sig != SIGSTOP)
        ::syscall(SYS_rt_sigaction, sig, &default_action, nullptr, sizeof default_action.mask);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(start.program.c_str(), argv, envp);
    failed = errno;
  }
  *error = failed;
  ::_exit(127);
}

// vfork returns twice: nothing of the caller's lives across it here.
[[gnu::noinline]] pid_t StartChild(const ChildStart& start, pid_t parent, int in_fd, int out_fd,
                                   char* const* argv, char* const* envp, volatile int* error) {
  const pid_t pid = ::vfork();
  if (pid == 0) StartInChild(start, parent, in_fd, out_fd, argv, envp, error);
  return pid;
}

}  // namespace

// vfork: the parent waits only until the exec, and no copy of its memory is made.
Spawned Spawn(const ChildStart& start, int in_fd, int out_fd) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(start.program.c_str()));
  for (const std::string& arg : start.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : start.environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  sigset_t all;
  sigset_t kept;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &kept);
  volatile int child_error = 0;
  const pid_t parent = ::getpid();
  const pid_t pid = StartChild(start, parent, in_fd, out_fd, argv.data(), envp.data(), &child_error);
  const int fork_error = errno;
  ::pthread_sigmask(SIG_SETMASK, &kept, nullptr);
  if (pid < 0) return {-1, fork_error};
  if (child_error != 0) {
    ::waitpid(pid, nullptr, 0);
    return {-1, child_error};
  }
  return {pid, 0};
}

int WaitFor(int pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 255;
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace host
