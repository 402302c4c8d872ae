/*
 * Reads, makes, changes and removes host files and directories, partly through std::filesystem
 * with error codes and partly through direct calls where a descriptor or an open flag matters.
 * ReadDirectory and ReadTree are one loop, Read, run with a flat or a recursive iterator, and
 * EntryOf fills in each entry. Errno turns an error code into the plain errno that callers get.
 * The calls that take a descriptor work on a directory or file opened beforehand, whatever happens
 * to its path meanwhile.
 */
#include "host/file_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace host {
namespace fs = std::filesystem;

namespace {

int Errno(const std::error_code& error) { return error ? error.value() : 0; }

EntryType TypeOf(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory: return EntryType::kDirectory;
    case fs::file_type::regular: return EntryType::kFile;
    default: return EntryType::kOther;
  }
}

// The entry's type (mostly known from the listing itself), and when asked a file's links and
// size; error set when they cannot be had.
TreeEntry EntryOf(const fs::directory_entry& entry, bool counts, std::error_code& error) {
  TreeEntry read{entry.path().string(), entry.path().filename().string()};
  // symlink_status looks at the entry itself, so a link to a directory is kOther and not
  // kDirectory.
  read.type = TypeOf(entry.symlink_status(error).type());
  if (error || !counts || read.type != EntryType::kFile) return read;
  read.links = fs::hard_link_count(entry.path(), error);
  // A file with several names keeps size 0, so links must be looked at before size is used.
  if (!error && read.links == 1) read.size = fs::file_size(entry.path(), error);
  return read;
}

template <typename Iterator>
std::vector<TreeEntry> Read(const std::string& dir, bool counts, int& err) {
  std::vector<TreeEntry> entries;
  std::error_code error;
  // A failed increment makes the iterator equal to end and leaves error set. EntryOf writes to the
  // same error, so a failure there ends the walk too, with the entries gathered so far.
  for (Iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    TreeEntry entry = EntryOf(*it, counts, error);
    if (error) break;
    entries.push_back(std::move(entry));
  }
  err = Errno(error);
  return entries;
}

}  // namespace

std::vector<TreeEntry> ReadDirectory(const std::string& dir, int& err) {
  return Read<fs::directory_iterator>(dir, false, err);
}

std::vector<std::string> NamesOfNonDirectoriesAt(int dir_fd, int& err) {
  std::vector<std::string> names;
  err = 0;
  if (::lseek(dir_fd, 0, SEEK_SET) < 0) {
    err = errno;
    return names;
  }
  alignas(dirent64) char buffer[32768];
  while (true) {
    const ssize_t got = ::getdents64(dir_fd, buffer, sizeof buffer);
    if (got < 0) err = errno;
    // 0 is the end of the directory and leaves err at 0; a failure returns the names gathered
    // before it.
    if (got <= 0) return names;
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
      // Stepped on before the continue below, which would otherwise meet the same record for ever.
      at += entry->d_reclen;
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      bool directory = entry->d_type == DT_DIR;
      struct stat status {};
      // Some file systems report no type in the listing, so the entry itself is asked. If that
      // fails, directory stays false and the name is still listed.
      if (entry->d_type == DT_UNKNOWN && ::fstatat(dir_fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
        directory = S_ISDIR(status.st_mode);
      if (!directory) names.emplace_back(name);
    }
  }
}

std::vector<TreeEntry> ReadTree(const std::string& dir, int& err) {
  return Read<fs::recursive_directory_iterator>(dir, true, err);
}

std::optional<std::string> MakeUniqueDirectory(const std::string& parent, std::string_view prefix,
                                               int& err) {
  // mkdtemp replaces the six X's in place, so pattern holds the finished path once it returns.
  std::string pattern = JoinHostPath(parent, std::string(prefix) + "XXXXXX");
  err = ::mkdtemp(pattern.data()) == nullptr ? errno : 0;
  if (err != 0) return std::nullopt;
  return pattern;
}

int RemoveTree(const std::string& path) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    // The iterator opens a directory only on the next increment, so the permissions added here
    // come in time for the descent into it.
    if (it->symlink_status(error).type() == fs::file_type::directory)
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  // An error of the walk is dropped, since remove_all decides the result. A path that does not
  // exist gives 0.
  error.clear();
  fs::remove_all(path, error);
  return Errno(error);
}

int RemoveFile(const std::string& path) {
  std::error_code error;
  // A missing file is no error to fs::remove, so that gives 0 as well.
  fs::remove(path, error);
  return Errno(error);
}

int MoveFile(const std::string& from, const std::string& to) {
  std::error_code error;
  fs::rename(from, to, error);
  return Errno(error);
}

int MakeReadWriteOnly(const std::string& file) {
  std::error_code error;
  // Owner read is added first so that it survives the mask below. Mode 0311 becomes 0711 here and
  // ends as 0600; 04755 ends as 0644.
  fs::permissions(file, fs::perms::owner_read, fs::perm_options::add, error);
  if (error) return Errno(error);
  const fs::perms kept = fs::status(file, error).permissions() &
                         (fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                          fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  if (!error) fs::permissions(file, kept, fs::perm_options::replace, error);
  return Errno(error);
}

UniqueFd OpenDirectory(const std::string& path) {
  return UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

UniqueFd CreateNewFileAt(int dir_fd, const std::string& name, unsigned mode) {
  // O_EXCL makes an existing name fail with EEXIST, a dangling link too, so no file already there
  // is opened or cut. The process's umask still takes bits from mode.
  return UniqueFd(::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
}

int StampChanged(int fd, std::optional<std::int64_t> seconds) {
  // A directory search gives files in the order they were made, told by their birth times.
  // Files made within one clock tick would share one; a change of a file whose times were just
  // read is stamped with the fine clock, and the next file is born after it.
  struct stat status {};
  // The first element is the access time, left as it is; the second is the change time, now unless
  // seconds replaces it.
  timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
  if (seconds) times[1] = {static_cast<time_t>(*seconds), 0};
  // fstat must come before futimens. Its result goes unused: having read the times is what
  // matters.
  if (::fstat(fd, &status) != 0 || ::futimens(fd, times) != 0) return errno;
  return 0;
}

std::string JoinHostPath(const std::string& dir, std::string_view name) {
  // Asked for every component the DOS layer looks up: one string, no path object.
  std::string path;
  path.reserve(dir.size() + 1 + name.size());
  path = dir;
  // An empty dir gets no slash, so the name stays relative instead of landing in the root.
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

std::optional<std::string> RealPath(const std::string& path) {
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  if (error) return std::nullopt;
  return real.string();
}

bool Nested(const std::string& a, const std::string& b) {
  const auto within = [](const std::string& inner, const std::string& outer) {
    if (outer == "/") return true;
    // The character after the prefix must be a slash: "/a/bc" begins with "/a/b" but the next
    // character is "c", so it lies outside. The root is handled above because its own slash is
    // already part of the prefix.
    return inner.compare(0, outer.size(), outer) == 0 && (inner.size() == outer.size() || inner[outer.size()] == '/');
  };
  return within(a, b) || within(b, a);
}

UniqueFd OpenFileToRead(const std::string& path, int& err) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would hang here, before fstat could tell
  // that it is no ordinary file.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat status;
  if (!fd.valid() || ::fstat(fd.get(), &status) != 0) {
    err = errno;
    return UniqueFd();
  }
  if (!S_ISREG(status.st_mode)) {
    err = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
    return UniqueFd();
  }
  // Reads wait for the disk again.
  if (const int flags = ::fcntl(fd.get(), F_GETFL); flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    err = errno;
    return UniqueFd();
  }
  err = 0;
  return fd;
}

bool IsRegularFile(const std::string& path, int& err) {
  std::error_code error;
  // Links are followed: a link to an ordinary file counts as one.
  const bool regular = fs::is_regular_file(path, error);
  err = Errno(error);
  return regular;
}

bool IsDirectory(const std::string& path, int& err) {
  std::error_code error;
  const bool directory = fs::is_directory(path, error);
  err = Errno(error);
  return directory;
}

std::string CurrentDirectory(int& err) {
  std::error_code error;
  std::string path = fs::current_path(error).string();
  err = Errno(error);
  return path;
}

int ChangeDirectory(const std::string& path) {
  std::error_code error;
  // The working directory belongs to the whole process, so relative paths in every thread change
  // their meaning.
  fs::current_path(path, error);
  return Errno(error);
}

}  // namespace host
