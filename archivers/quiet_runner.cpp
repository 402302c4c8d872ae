/*
 * Finds a host program, prepares an environment for it and runs it to its end. Run gives the child
 * the environment its object was built with, not the process's own, so a variable left out by
 * EnvironmentWithout stays hidden only when that list went to the constructor. Run blocks until
 * the child has ended.
 */
#include "archivers/quiet_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace archivers {

std::optional<std::string> FindOnPath(std::string_view name, std::string_view path_value) {
  while (!path_value.empty()) {
    // Without a colon, substr takes the whole rest and the emptied path_value ends the loop:
    // "/usr/bin:/bin" gives "/usr/bin", then "/bin".
    const std::size_t colon = path_value.find(':');
    const std::string_view dir = path_value.substr(0, colon);
    path_value =
        colon == std::string_view::npos ? std::string_view{} : path_value.substr(colon + 1);
    if (dir.empty() || dir.front() != '/') continue;
    std::string candidate(dir);
    candidate += '/';
    candidate += name;
    struct stat st {};
    // Directories can pass the X_OK test too, hence S_ISREG; stat follows links, so a link to a
    // program counts.
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::nullopt;
}

std::vector<std::string> EnvironmentWithout(const std::vector<std::string_view>& names) {
  std::vector<std::string> kept;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    // Whole names are compared: dropping "ZIP" keeps "ZIPOPT=-q".
    const std::string_view name = variable.substr(0, variable.find('='));
    bool dropped = false;
    for (std::string_view n : names) dropped = dropped || n == name;
    if (!dropped) kept.emplace_back(variable);
  }
  return kept;
}

dos::ChildExit QuietProcessRunner::Run(const std::string& host_program,
                                       const std::vector<std::string>& args,
                                       const std::string& host_cwd) {
  // Both arrays only borrow the strings' memory, so the strings must stay unchanged until
  // posix_spawn returns; each array ends with a null pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(host_program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : environment_) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child performs these actions in the order they are added: stdout must be open before
  // stderr is made its copy.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, host_cwd.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, host_program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns the error itself; there is no child to wait for then.
  if (spawned != 0) return {};

  int status = 0;
  // A signal can interrupt the wait, and status says nothing until the child has ended.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal counts as failed, with the shell's 128 + signal.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // For example, SIGKILL (9) gives 137.
  return {true, code};
}

}  // namespace archivers
