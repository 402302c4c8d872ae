#pragma once
// A child that serves one command line after another instead of being started for each:
// started once, handed each request over a socket on its stdin, and answering with what a
// start of its own for that command line would have come to. It is a separate process all
// the same, killed with this program, and a crash or a request it does not answer in time
// fails that request alone: the next one gets a fresh child.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/clock.h"
#include "host/process.h"
#include "host/unique_fd.h"

namespace host {

// The one argument that starts a program serving.
inline constexpr std::string_view kServeOption = "--serve";

// One command line: the directory it starts in and its words, the program's path first.
struct ServedRequest {
  std::string cwd;
  std::vector<std::string> argv;
};

// The serving child's end: the requests come in, the answers go out.
class RequestChannel {
 public:
  // The socket this program was given as its stdin; stdin then reads /dev/null, so nothing
  // else in the program can take bytes of a request. Nothing when stdin is no socket.
  static std::optional<RequestChannel> FromStdin();
  // The next request; nothing once the other end has closed the channel or gone.
  std::optional<ServedRequest> Next();
  // false when the other end has gone.
  bool Answer(const ChildExit& exit);

 private:
  explicit RequestChannel(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

// The starting program's end of one serving child.
class ServedProgram {
 public:
  // start: the program and the arguments that make it serve; it is started at the first request.
  // time_limit_ms: how long one request may take, by the clock's steady time.
  ServedProgram(ChildStart start, std::int64_t time_limit_ms, Clock& clock);
  ~ServedProgram();
  ServedProgram(const ServedProgram&) = delete;
  ServedProgram& operator=(const ServedProgram&) = delete;

  // What the request came to. A child that could not be started: not started, with the errno;
  // one that died on the request: its exit code (128 + the signal) and what it wrote; one that
  // did not answer in time is killed: exit code 128 + SIGKILL, and a line that says so.
  ChildExit Serve(const ServedRequest& request);
  // The child's process id while one runs, else -1.
  int pid() const { return pid_; }

 private:
  int Start();  // 0, or the errno
  ChildExit Reap(std::string output);  // waits for the child, which is ending or dead
  void Stop();  // closes the channel and waits for the child to end; kills it if it does not
  std::int64_t NowMs() const;

  ChildStart start_;
  std::int64_t time_limit_ms_;
  Clock& clock_;
  int pid_ = -1;
  UniqueFd channel_;
  UniqueFd output_;  // the child's stdout and stderr: what it writes outside its answers
};

// The identity of a file: device and inode, links followed.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};
std::optional<FileIdentity> IdentityOf(const std::string& host_path);

// Runs every program once per command line, except those that are one of the served
// programs (by identity, not by name): a program that is one of them gets its command line
// served by one child started from that file for the whole run.
class ServingProcessRunner : public ProcessRunner {
 public:
  // served: host paths of the programs that can serve (missing ones are left out);
  // serve_args: the arguments that start one serving; environment: every child's, "NAME=value"
  // each.
  ServingProcessRunner(const std::vector<std::string>& served, std::vector<std::string> serve_args,
                       std::int64_t time_limit_ms, Clock& clock, std::vector<std::string> environment);
  ChildExit Run(const std::string& host_program, const std::vector<std::string>& args,
                const std::string& host_cwd) override;

 private:
  std::map<FileIdentity, ServedProgram> served_;
  HostProcessRunner once_;
};

// The folder of this program's own executable file, links followed; empty when it cannot be
// told.
std::string OwnProgramFolder();

}  // namespace host
