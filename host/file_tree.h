#pragma once
// Host paths and the trees below them, for the archivers' scratch directories: made, read,
// emptied into a target and removed. Links are never followed. A failure is its errno: the
// calls that give a value set err (0 when all went well), the others return it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/unique_fd.h"

namespace host {

enum class EntryType { kDirectory, kFile, kOther };  // a link is kOther

struct TreeEntry {
  std::string path;
  std::string name;  // the last component
  EntryType type = EntryType::kOther;
  std::uint64_t links = 0;  // of a file, from ReadTree
  std::uint64_t size = 0;   // of a file with one name, from ReadTree
};

// The entries directly in dir, their types only; those read before an error.
std::vector<TreeEntry> ReadDirectory(const std::string& dir, int& err);
// The names of the entries in the open directory dir_fd that are no directories, read from
// its start (the descriptor may be read again and again); those read before an error.
std::vector<std::string> NamesOfNonDirectoriesAt(int dir_fd, int& err);
// Every entry anywhere below dir, directories too, with the links and size of each file.
std::vector<TreeEntry> ReadTree(const std::string& dir, int& err);

// A new directory in parent for this user alone, named prefix and six characters of its own;
// nothing, with err set, when it cannot be made.
std::optional<std::string> MakeUniqueDirectory(const std::string& parent, std::string_view prefix,
                                               int& err);
// Removes path and everything below it; directories made without write permission are opened
// up first.
int RemoveTree(const std::string& path);

int RemoveFile(const std::string& path);
// Moves a file to a new name on the same file system, replacing a file of that name.
int MoveFile(const std::string& from, const std::string& to);
// The owner may read it; it keeps its read and write permissions and loses every other bit
// (execute, setuid, setgid, sticky).
int MakeReadWriteOnly(const std::string& file);

// The directory opened for the calls below; invalid, errno set, when it cannot be.
UniqueFd OpenDirectory(const std::string& path);
// A new file name in the directory dir_fd, for writing; never through a link. Invalid, errno
// set, when it exists or cannot be made.
UniqueFd CreateNewFileAt(int dir_fd, const std::string& name, unsigned mode);
// Stamps the open file as changed at seconds since 1970, or now when nothing is given: 0, or
// the errno that stopped it.
int StampChanged(int fd, std::optional<std::int64_t> seconds);

// The name inside the folder dir: one "/" between them ("/" + "x" is "/x"; an empty name gives
// the folder with its final "/").
std::string JoinHostPath(const std::string& dir, std::string_view name);
// An existing ordinary file opened for reading only, links followed, without waiting on a
// FIFO or a device; invalid with err set when it cannot be (EISDIR for a directory, EINVAL
// for anything else that is no ordinary file).
UniqueFd OpenFileToRead(const std::string& path, int& err);
// The path with every link in it resolved; nothing when it does not lead anywhere.
std::optional<std::string> RealPath(const std::string& path);
// True when two absolute paths without links name one folder, or one lies inside the other.
bool Nested(const std::string& a, const std::string& b);
bool IsRegularFile(const std::string& path, int& err);
bool IsDirectory(const std::string& path, int& err);
std::string CurrentDirectory(int& err);
// 0, or the errno.
int ChangeDirectory(const std::string& path);

}  // namespace host
