/*
 * Hands command lines to long-lived children over a socket and brings back a ChildExit for each.
 * ServingProcessRunner picks a ServedProgram by the file's identity, or falls back to a child per
 * run. ServedProgram starts its child when a request finds none, sends one frame, and waits for
 * the answering frame while draining the child's ordinary output; RequestChannel is the same
 * exchange seen from the child. A pid_ of -1 means no child: Reap sets it, and the next Serve
 * starts anew. Requests to one child must not overlap, since frames carry nothing to match an
 * answer to its request.
 */
#include "host/serving.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/spawn.h"

namespace host {
namespace {

// A frame is its payload's length (4 bytes, this machine's order) and the payload. A request's
// payload is its directory and its words, each ended by a zero byte; an answer's is whether
// the program started, the errno if not, the exit code, then the output.
constexpr std::size_t kHeader = 4;
// 1 MiB. A reader that has the header but not yet the whole frame checks the declared length
// against this, so a senseless length does not keep it collecting bytes.
constexpr std::uint32_t kMostPayload = 1u << 20;

std::string Framed(const std::string& payload) {
  const auto length = static_cast<std::uint32_t>(payload.size());
  std::string frame(kHeader, '\0');
  std::memcpy(frame.data(), &length, kHeader);
  return frame + payload;
}

// The payload's length, once the frame is whole in bytes.
std::optional<std::uint32_t> WholeFrame(const std::string& bytes) {
  if (bytes.size() < kHeader) return std::nullopt;
  std::uint32_t length = 0;
  std::memcpy(&length, bytes.data(), kHeader);
  // A length of 10 needs 14 bytes in all; with fewer, the caller reads on and asks again.
  if (bytes.size() < kHeader + length) return std::nullopt;
  return length;
}

// Sends all of it; false when the other end has gone. Never SIGPIPE.
bool SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // send may take only part of the bytes; the next round goes on behind them.
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// What a non-blocking descriptor holds now; false once it is at its end.
bool ReadAvailable(int fd, std::string& into) {
  char buffer[4096];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // EAGAIN means empty for now but still open. Any other error counts as the end, so callers
    // stop polling the descriptor.
    if (n < 0) return errno == EAGAIN;
    if (n == 0) return false;
    into.append(buffer, static_cast<std::size_t>(n));
    if (into.size() > 2 * kMaxChildOutput) KeepLast(into);
  }
}

std::string LastComponent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Duration(std::int64_t ms) {
  // 1000 gives "1 second", 30000 "30 seconds" and 1500 "1500 ms".
  if (ms % 1000 == 0) return std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
  return std::to_string(ms) + " ms";
}

}  // namespace

std::optional<RequestChannel> RequestChannel::FromStdin() {
  struct stat status {};
  if (::fstat(STDIN_FILENO, &status) != 0 || !S_ISSOCK(status.st_mode)) return std::nullopt;
  // The copy must exist before dup2 replaces stdin, which would otherwise close the socket's
  // descriptor. It is numbered 3 or higher, clear of the standard streams, and is closed on exec,
  // so programs started from here do not hold the channel open.
  UniqueFd channel(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3));
  const UniqueFd null_fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  if (!channel.valid() || !null_fd.valid() || ::dup2(null_fd.get(), STDIN_FILENO) < 0)
    return std::nullopt;
  return RequestChannel(std::move(channel));
}

std::optional<ServedRequest> RequestChannel::Next() {
  std::string bytes;
  std::optional<std::uint32_t> length;
  char buffer[4096];
  while (!(length = WholeFrame(bytes))) {
    if (bytes.size() >= kHeader) {
      std::uint32_t declared = 0;
      std::memcpy(&declared, bytes.data(), kHeader);
      if (declared > kMostPayload) return std::nullopt;
    }
    const ssize_t n = ::recv(fd_.get(), buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    // An end in the middle of a frame is treated like one between frames: there is no request.
    if (n <= 0) return std::nullopt;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  // One request at a time: the other end waits for the answer before it sends the next.
  ServedRequest request;
  std::vector<std::string> words;
  std::size_t at = kHeader;
  while (at < kHeader + *length) {
    const std::size_t end = bytes.find('\0', at);
    // Each word needs its zero byte inside the payload. The 10 bytes "/a", "/b/p" and "x", each
    // with its zero, give the directory /a and the words /b/p and x.
    if (end == std::string::npos || end >= kHeader + *length) return std::nullopt;
    words.push_back(bytes.substr(at, end - at));
    at = end + 1;
  }
  // A directory and a program's path are the least, so argv is never empty in a request returned.
  if (words.size() < 2) return std::nullopt;
  request.cwd = std::move(words.front());
  request.argv.assign(std::make_move_iterator(words.begin() + 1), std::make_move_iterator(words.end()));
  return request;
}

bool RequestChannel::Answer(const ChildExit& exit) {
  // 1 + 2 * 4 = 9 bytes come before the output; Serve takes them apart at the same places.
  std::string payload(1 + 2 * sizeof(std::int32_t), '\0');
  payload[0] = exit.started ? 1 : 0;
  const std::int32_t numbers[2] = {exit.start_errno, exit.exit_code};
  std::memcpy(payload.data() + 1, numbers, sizeof numbers);
  payload += exit.output;
  return SendAll(fd_.get(), Framed(payload));
}

ServedProgram::ServedProgram(ChildStart start, std::int64_t time_limit_ms, Clock& clock)
    : start_(std::move(start)), time_limit_ms_(time_limit_ms), clock_(clock) {}

std::int64_t ServedProgram::NowMs() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Steady()).count();
}

ServedProgram::~ServedProgram() { Stop(); }

// Members are set only once the child runs; on an earlier return the local owners close what was
// opened. The child's two ends close here in any case, so that this program sees the end of the
// socket and the pipe when the child goes.
int ServedProgram::Start() {
  int sockets[2] = {-1, -1};
  int out[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return errno;
  UniqueFd ours(sockets[0]);
  const UniqueFd theirs(sockets[1]);
  if (::pipe2(out, O_CLOEXEC) != 0) return errno;
  UniqueFd output(out[0]);
  const UniqueFd output_end(out[1]);
  // Only this end waits without blocking: the child's writes must never fail for a full pipe.
  if (::fcntl(output.get(), F_SETFL, O_NONBLOCK) != 0) return errno;
  const Spawned child = Spawn(start_, theirs.get(), output_end.get());
  if (child.pid < 0) return child.start_errno;
  pid_ = child.pid;
  channel_ = std::move(ours);
  output_ = std::move(output);
  return 0;
}

ChildExit ServedProgram::Reap(std::string output) {
  // Closed before the wait, so a child still waiting for a request reads the end and can finish.
  channel_.reset();
  ChildExit exit;
  exit.started = true;
  exit.exit_code = WaitFor(pid_);
  pid_ = -1;
  // Dead, its end of the pipe is closed: what is left in it is there now.
  ReadAvailable(output_.get(), output);
  output_.reset();
  KeepLast(output);
  exit.output = std::move(output);
  return exit;
}

// Gives the child about two seconds to end by itself, emptying its output meanwhile so that a full
// pipe does not hold it up.
void ServedProgram::Stop() {
  if (pid_ < 0) return;
  channel_.reset();
  // It ends when it reads the channel's end; its output closes then.
  std::string ignored;
  pollfd hangup{output_.get(), POLLIN, 0};
  for (const std::int64_t deadline = NowMs() + 2000;
       ReadAvailable(output_.get(), ignored) && NowMs() < deadline;) {
    ignored.clear();
    clock_.WaitForInput({&hangup, 1}, std::chrono::milliseconds(deadline - NowMs()));
  }
  ::kill(pid_, SIGKILL);
  // The kill above is sent even after an orderly end; the exit code it may change is dropped here.
  Reap({});
}

ChildExit ServedProgram::Serve(const ServedRequest& request) {
  std::string payload = request.cwd;
  payload += '\0';
  for (const std::string& word : request.argv) {
    payload += word;
    payload += '\0';
  }
  const std::string frame = Framed(payload);
  // At most two tries: a child that ended while idle is reaped and replaced once. If the fresh one
  // cannot be sent the request either, its own exit is the result.
  for (int attempt = 0;; ++attempt) {
    if (pid_ < 0) {
      if (const int error = Start(); error != 0) {
        ChildExit exit;
        exit.start_errno = error;
        return exit;
      }
    }
    // Success means only that the socket took the bytes. A child that dies afterwards is noticed
    // while waiting for the answer, and the request is not sent again, as it may have been carried
    // out in part.
    if (SendAll(channel_.get(), frame)) break;
    // It had ended before this request came: the request was not what ended it.
    ChildExit gone = Reap({});
    if (attempt == 1) return gone;
  }

  std::string answer;
  std::string stray;
  bool output_open = true;
  // One deadline for the whole answer: with a limit of 5000 ms, bytes that arrive after 4000 leave
  // 1000 for the rest.
  const std::int64_t deadline = NowMs() + time_limit_ms_;
  std::optional<std::uint32_t> length;
  while (!(length = WholeFrame(answer))) {
    const std::int64_t left = deadline - NowMs();
    if (left <= 0) {
      ::kill(pid_, SIGKILL);
      // For /x/tool and 30000 ms the line reads "tool: no answer within 30 seconds; stopped". Reap
      // adds behind it what was still in the pipe.
      stray += LastComponent(request.argv.front()) + ": no answer within " +
               Duration(time_limit_ms_) + "; stopped\n";
      return Reap(std::move(stray));
    }
    pollfd fds[2] = {{channel_.get(), POLLIN, 0}, {output_.get(), POLLIN, 0}};
    // Once the output is at its end only the channel is watched: a closed pipe reports its hangup
    // at once every time, and the loop would spin.
    if (clock_.WaitForInput({fds, output_open ? 2u : 1u}, std::chrono::milliseconds(left)) < 0 && errno != EINTR) {
      ::kill(pid_, SIGKILL);
      return Reap(std::move(stray));
    }
    // Drained while waiting, or a child that fills the pipe would block in its write and never get
    // to its answer.
    if (output_open && fds[1].revents != 0) output_open = ReadAvailable(output_.get(), stray);
    if (fds[0].revents != 0) {
      char buffer[4096];
      // This end of the socket is a blocking one; MSG_DONTWAIT keeps a wakeup without data from
      // holding the loop past its deadline.
      const ssize_t n = ::recv(channel_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return Reap(std::move(stray));  // it died on this request
      answer.append(buffer, static_cast<std::size_t>(n));
    }
    if (answer.size() >= kHeader && !length) {
      std::uint32_t declared = 0;
      std::memcpy(&declared, answer.data(), kHeader);
      if (declared > kMostPayload) {
        ::kill(pid_, SIGKILL);
        return Reap(std::move(stray));
      }
    }
  }
  ChildExit exit;
  // Too short for the 9 fixed bytes, so the copies below would read past the payload. The child is
  // ended, and the next request gets a new one.
  if (*length < 1 + 2 * sizeof(std::int32_t)) {
    ::kill(pid_, SIGKILL);
    return Reap(std::move(stray));
  }
  // What it wrote outside the answer came before the answer was sent.
  if (output_open) ReadAvailable(output_.get(), stray);
  // In the frame, byte 4 is the started flag, bytes 5 to 12 are the two numbers, and the output
  // begins at 13. The child stays running for the next request.
  exit.started = answer[kHeader] != 0;
  std::int32_t numbers[2] = {0, 0};
  std::memcpy(numbers, answer.data() + kHeader + 1, sizeof numbers);
  exit.start_errno = numbers[0];
  exit.exit_code = numbers[1];
  exit.output = stray + answer.substr(kHeader + 1 + sizeof numbers);
  // The answer's own output stands last, so when both are too long together the stray text is cut
  // first.
  KeepLast(exit.output);
  return exit;
}

std::optional<FileIdentity> IdentityOf(const std::string& host_path) {
  struct stat status {};
  if (::stat(host_path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

ServingProcessRunner::ServingProcessRunner(const std::vector<std::string>& served,
                                           std::vector<std::string> serve_args, std::int64_t time_limit_ms,
                                           Clock& clock, std::vector<std::string> environment)
    : once_(environment) {
  for (const std::string& program : served) {
    const std::optional<FileIdentity> identity = IdentityOf(program);
    // Two paths to one file share a single child, started by the path that came first.
    if (!identity || served_.contains(*identity)) continue;
    // cwd stays empty, so the child starts in this program's directory; each request brings its
    // own.
    ChildStart start;
    start.program = program;
    start.args = serve_args;
    start.environment = environment;
    // Built in place, because a ServedProgram can be neither copied nor moved. No child is started
    // yet.
    served_.try_emplace(*identity, std::move(start), time_limit_ms, clock);
  }
}

ChildExit ServingProcessRunner::Run(const std::string& host_program,
                                    const std::vector<std::string>& args,
                                    const std::string& host_cwd) {
  if (!served_.empty()) {
    // Looked up at every run: a file since put in place of a served one has another identity and
    // is run by once_.
    if (const std::optional<FileIdentity> identity = IdentityOf(host_program)) {
      if (const auto served = served_.find(*identity); served != served_.end()) {
        ServedRequest request{host_cwd, {host_program}};
        request.argv.insert(request.argv.end(), args.begin(), args.end());
        return served->second.Serve(request);
      }
    }
  }
  return once_.Run(host_program, args, host_cwd);
}

std::string OwnProgramFolder() {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  // readlink writes no ending zero, so the length it returns bounds the string. /opt/a/tool gives
  // /opt/a.
  const std::string own(path, static_cast<std::size_t>(length));
  return own.substr(0, own.rfind('/'));
}

}  // namespace host
