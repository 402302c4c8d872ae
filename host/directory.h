#pragma once
// The calls of the host that only Linux offers, behind plain functions, so the rest of the
// layer uses POSIX alone.

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace host {

// The names of an open directory, from where its descriptor stands, "." and ".." left out,
// in the order the host keeps them. Nothing (err set) when it cannot be read.
std::optional<std::vector<std::string>> ReadNames(int dir_fd, int& err);
// Calls each with every name of an open directory from its start, wherever its descriptor
// stood, "." and ".." left out, without keeping them. False (err set) when it cannot be read.
bool ForEachName(int dir_fd, int& err, const std::function<void(std::string_view)>& each);

struct EntryStatus {
  struct stat status {};
  std::optional<std::int64_t> born_ns;  // when the file system keeps a birth time
  bool link = false;                    // name is a symbolic link, status what it leads to
};
// The status of name in the directory dir_fd, links followed (link says whether it was one);
// nothing (errno set) when it cannot be had, a dangling link too.
std::optional<EntryStatus> StatEntry(int dir_fd, const char* name);

}  // namespace host
