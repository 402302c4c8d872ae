#include "host/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace host {

namespace {

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// In the child, between fork and exec: only system calls, no allocation. Returns the errno
// of the step that failed.
[[noreturn]] void StartInChild(const ChildStart& start, pid_t parent, int null_fd, int out_fd,
                               int error_fd, char* const* argv, char* const* envp) {
  // A parent that died before this line is no longer ours: getppid tells.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(127);
  int failed = 0;
  if (::dup2(null_fd, STDIN_FILENO) < 0 || ::dup2(out_fd, STDOUT_FILENO) < 0 ||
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
    // so every signal is set back: a child starts as it would from a shell.
    for (int sig = 1; sig < NSIG; ++sig)
      if (sig != SIGKILL && sig != SIGSTOP) ::signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(start.program.c_str(), argv, envp);
    failed = errno;
  }
  while (::write(error_fd, &failed, sizeof failed) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

// Reads the child's output to its end, keeping the last kMaxChildOutput bytes.
std::string ReadOutput(int fd) {
  std::string output;
  char buffer[4096];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
    if (output.size() > 2 * kMaxChildOutput) output.erase(0, output.size() - kMaxChildOutput);
  }
  if (output.size() > kMaxChildOutput) output.erase(0, output.size() - kMaxChildOutput);
  return output;
}

// The child's exit code; a wait that fails counts as a failed child, never as success.
int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 255;
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace

void IgnoreSignal(int signal) { ::signal(signal, SIG_IGN); }

ChildExit RunChild(const ChildStart& start) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(start.program.c_str()));
  for (const std::string& arg : start.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  if (start.environment) {
    for (const std::string& e : *start.environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  char* const* env = start.environment ? envp.data() : environ;

  int out[2] = {-1, -1};
  int error[2] = {-1, -1};
  int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  ChildExit exit;
  if (null_fd < 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(error, O_CLOEXEC) != 0) {
    exit.start_errno = errno;
    for (int* fd : {&null_fd, &out[0], &out[1], &error[0], &error[1]}) CloseFd(*fd);
    return exit;
  }
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) StartInChild(start, parent, null_fd, out[1], error[1], argv.data(), env);
  const int fork_error = errno;
  CloseFd(null_fd);
  CloseFd(out[1]);
  CloseFd(error[1]);
  if (pid < 0) {
    exit.start_errno = fork_error;
  } else {
    int child_error = 0;
    ssize_t n;
    while ((n = ::read(error[0], &child_error, sizeof child_error)) < 0 && errno == EINTR) {
    }
    exit.output = ReadOutput(out[0]);
    const int code = WaitFor(pid);
    if (n == static_cast<ssize_t>(sizeof child_error)) {
      exit.start_errno = child_error;
    } else {
      exit.started = true;
      exit.exit_code = code;
    }
  }
  CloseFd(out[0]);
  CloseFd(error[0]);
  return exit;
}

ChildExit HostProcessRunner::Run(const std::string& host_program,
                                 const std::vector<std::string>& args,
                                 const std::string& host_cwd) {
  ChildStart start;
  start.program = host_program;
  start.args = args;
  start.cwd = host_cwd;
  return RunChild(start);
}

std::optional<std::string> FindOnPath(std::string_view name, std::string_view path_value) {
  while (!path_value.empty()) {
    const std::size_t colon = path_value.find(':');
    const std::string_view dir = path_value.substr(0, colon);
    path_value =
        colon == std::string_view::npos ? std::string_view{} : path_value.substr(colon + 1);
    if (dir.empty() || dir.front() != '/') continue;
    std::string candidate(dir);
    candidate += '/';
    candidate += name;
    struct stat st {};
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::nullopt;
}

std::vector<std::string> EnvironmentWithout(const std::vector<std::string_view>& names) {
  std::vector<std::string> kept;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    const std::string_view name = variable.substr(0, variable.find('='));
    bool dropped = false;
    for (std::string_view n : names) dropped = dropped || n == name;
    if (!dropped) kept.emplace_back(variable);
  }
  return kept;
}

}  // namespace host
