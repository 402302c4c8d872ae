/*
 * Sends every unpacking request to one served program, chosen at construction as the first listed
 * path that host::IdentityOf recognises.
 */
#include "tunelore/served_unpacker.h"

#include <cerrno>


namespace tunelore {

ServedUnpacker::ServedUnpacker(const std::vector<std::string>& adapters, std::vector<std::string> serve_args,
                               std::vector<std::string> environment, std::int64_t time_limit_ms, host::Clock& clock) {
  for (const std::string& path : adapters) {
    if (!host::IdentityOf(path)) continue;
    // Keeps the slash: "/a/b/c" gives "/a/b/"; a path without one gives an empty folder, as npos +
    // 1 is 0.
    folder_ = path.substr(0, path.find_last_of('/') + 1);
    host::ChildStart start;
    start.program = path;
    // Moved from at most once, since the loop returns after the first match.
    start.args = std::move(serve_args);
    start.environment = std::move(environment);
    served_.emplace(std::move(start), time_limit_ms, clock);
    return;
  }
}

host::ChildExit ServedUnpacker::Run(std::string_view adapter, const std::vector<std::string>& words,
                                    const std::string& cwd) {
  // With no adapter found, each call reports ENOENT as its start error.
  if (!served_) {
    host::ChildExit exit;
    exit.start_errno = ENOENT;
    return exit;
  }
  host::ServedRequest request{cwd, {folder_ + std::string(adapter)}};
  request.argv.insert(request.argv.end(), words.begin(), words.end());
  return served_->Serve(request);
}

}  // namespace tunelore
