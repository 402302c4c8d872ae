/*
 * Runs a child to its end and hands back its exit code and the tail of its output. RunChild makes
 * the descriptors, Spawn starts the child on them, ReadOutput drains the pipe and WaitFor then
 * collects the child. HostProcessRunner fills a ChildStart and leaves the rest to RunChild.
 * FindOnPath and EnvironmentOf work out a program's path and a list of variables.
 */
#include "host/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/spawn.h"

namespace host {

namespace {

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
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
    // Cut only past 8192 bytes, and then back to 4096, so the tail is not moved at every read.
    if (output.size() > 2 * kMaxChildOutput) output.erase(0, output.size() - kMaxChildOutput);
  }
  KeepLast(output);
  return output;
}

}  // namespace

void KeepLast(std::string& output) {
  if (output.size() > kMaxChildOutput) output.erase(0, output.size() - kMaxChildOutput);
}

void IgnoreSignal(int signal) { ::signal(signal, SIG_IGN); }

ChildExit RunChild(const ChildStart& start) {
  int out[2] = {-1, -1};
  int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  ChildExit exit;
  if (null_fd < 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    // Taken before the closes, which may set errno anew.
    exit.start_errno = errno;
    for (int* fd : {&null_fd, &out[0], &out[1]}) CloseFd(*fd);
    return exit;
  }
  const Spawned child = Spawn(start, null_fd, out[1]);
  CloseFd(null_fd);
  // With this copy of the writing end left open, ReadOutput would never see the pipe's end.
  CloseFd(out[1]);
  if (child.pid < 0) {
    exit.start_errno = child.start_errno;
  } else {
    // Output first, exit code second: a child blocked on a full pipe would never exit.
    exit.output = ReadOutput(out[0]);
    exit.started = true;
    exit.exit_code = WaitFor(child.pid);
  }
  CloseFd(out[0]);
  return exit;
}

ChildExit HostProcessRunner::Run(const std::string& host_program,
                                 const std::vector<std::string>& args,
                                 const std::string& host_cwd) {
  ChildStart start;
  start.program = host_program;
  start.args = args;
  start.cwd = host_cwd;
  start.environment = environment_;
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
    // A directory can pass the X_OK test too, hence S_ISREG.
    if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::nullopt;
}

std::vector<std::string> EnvironmentOf(const char* const* entries, const std::vector<std::string_view>& without) {
  std::vector<std::string> kept;
  for (; entries != nullptr && *entries != nullptr; ++entries) {
    const std::string_view variable(*entries);
    // "TZ=UTC" gives the name TZ; an entry without '=' is a name as a whole.
    const std::string_view name = variable.substr(0, variable.find('='));
    bool dropped = false;
    for (std::string_view n : without) dropped = dropped || n == name;
    if (!dropped) kept.emplace_back(variable);
  }
  return kept;
}

}  // namespace host
