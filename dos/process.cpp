/*
 * Splits command lines into words and runs a host program to its end. CommandWords joins its
 * arguments and leaves the splitting to SplitWords; Run passes its words on as they are, with no
 * shell between, and blocks until the child has ended.
 */
#include "dos/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace dos {

std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and would split
    // words.
    if (static_cast<unsigned char>(c) > ' ') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// Arguments are joined before splitting, so "a b" and "c" give three words, and an empty one gives
// none.
std::vector<std::string> CommandWords(int argc, const char* const* argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return SplitWords(line);
}

ChildExit HostProcessRunner::Run(const std::string& host_program,
                                 const std::vector<std::string>& args,
                                 const std::string& host_cwd) {
  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.push_back(host_program);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers reach into words, which must stay unchanged until the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, host_cwd.c_str());
  // The child starts with the signal handling a program gets from its shell, whatever this
  // program changed for itself (ignored SIGXFSZ or SIGPIPE, blocked signals).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Without these flags the spawn ignores both signal sets.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  int spawned = posix_spawn(&pid, host_program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};

  int status = 0;
  // A signal can interrupt the wait while the child still runs, so EINTR waits again.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return {true, 255};
  }
  // As in a shell, a child killed by signal 9 gives 137.
  if (WIFSIGNALED(status)) return {true, 128 + WTERMSIG(status)};
  return {true, WEXITSTATUS(status)};
}

}  // namespace dos
