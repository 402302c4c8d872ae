#pragma once
// The DOS file services on the host: DOS paths (drive letter, "\" or "/", names matched
// without regard to case, 8.3 names with ~N aliases for host names that are not valid 8.3
// names), a current directory per drive, files opened in mode 2, directory search, and
// running a child program with a command tail.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dos/directory_lock.h"
#include "dos/dos_error.h"
#include "dos/drive_map.h"
#include "dos/file.h"
#include "host/process.h"
#include "host/clock.h"

namespace dos {

// DOS file attribute bits.
namespace attr {
inline constexpr std::uint8_t kReadOnly = 0x01;
inline constexpr std::uint8_t kHidden = 0x02;
inline constexpr std::uint8_t kSystem = 0x04;
inline constexpr std::uint8_t kVolume = 0x08;
inline constexpr std::uint8_t kDirectory = 0x10;
inline constexpr std::uint8_t kArchive = 0x20;
}  // namespace attr

struct DirEntry {
  std::string name;  // as DOS shows it: upper case 8.3, or the ~N alias
  std::uint8_t attributes = 0;
  std::uint64_t size = 0;
  // A symbolic link, or a file with more than one name: no file a program may take as its
  // own (Delete refuses it).
  bool foreign = false;
};

class Dos {
 public:
  // Starts the DOS layer in the host directory host_cwd (normally the process's own). Fails
  // with kInvalidDrive when host_cwd lies outside every mapped drive. From then on a write
  // over the process's file-size limit fails with error 101, as on a full disk, instead of
  // the host's signal ending the program without a word.
  static Result<std::unique_ptr<Dos>> Start(DriveMap drives, std::string_view host_cwd);
  ~Dos();

  // The current directory of the current drive as DOS gives it: "C:\HOME\SYSOP\TUNE", "C:\".
  std::string CurrentDir() const;
  // Changes the current directory; a leading drive letter also selects that drive. The host
  // process's working directory follows, so child programs start there.
  DosError ChangeDir(std::string_view path);
  DosError MakeDir(std::string_view path);
  // Removes an empty directory.
  DosError RemoveDir(std::string_view path);
  // Puts a directory's entries on the disk (fsync): files made, moved or deleted in it are
  // found there after a power cut.
  DosError SyncDir(std::string_view path);

  // Opens an existing file for reading and writing (DOS open mode 2). A read-only file is
  // refused with kAccessDenied, also for root.
  Result<File> Open(std::string_view path);
  // Opens an existing file for reading only (DOS open mode 0), for tools that show a file and
  // change nothing: a read-only file opens; a directory is refused with kAccessDenied.
  Result<File> OpenForReading(std::string_view path);
  // Creates a file or empties an existing one; a read-only file is refused with kAccessDenied.
  Result<File> Create(std::string_view path);
  // Opens a file for appending, made when missing; a read-only file is refused with
  // kAccessDenied. Every File::Append goes to the file's end as it is then, so two programs
  // appending to one log never write over each other's lines.
  Result<File> Append(std::string_view path);
  // Opens a file that is the program's own (its journal, its log, its data files, its backup
  // copies) without following a symbolic link and without waiting on a FIFO or a device:
  // anything but an ordinary file with one name is refused with kAccessDenied (WhyRefused
  // says why). kCreate empties it, kAppend appends to it; both make it when it is missing.
  enum class Own { kOpen, kCreate, kAppend };
  Result<File> OpenOwn(std::string_view path, Own how);
  // Deletes a file of the program's own (see OpenOwn): a read-only one, a symbolic link, a
  // file with more than one name and anything but an ordinary file are refused with
  // kAccessDenied.
  DosError Delete(std::string_view path);
  DosError ClearReadOnly(std::string_view path);
  // Moves a file to a new name, also into another directory of the same host file system;
  // a new name that exists already is refused with kAccessDenied.
  DosError Rename(std::string_view from, std::string_view to);
  // Why Open refuses a file that is there, in the host's words, with the host path, owner
  // and mode: kind kNone (and no text) when the file is missing or would open now.
  struct Refusal {
    // kNotOwn: a symbolic link, or a file with more than one name, which OpenOwn refuses.
    // kFolderClosed: the file is not there for the user, as a folder on its way may not be
    // read and searched by them; kFolderNotWritable (WhyNotMade): its folder may not be written.
    enum class Kind {
      kNone, kReadOnly, kNoWriteRight, kReadOnlyFileSystem, kNoFile, kNotOwn, kFolderClosed, kFolderNotWritable
    };
    Kind kind = Kind::kNone;
    std::string text;  // "the file exists but is read-only (/srv/bbs/MODS.DIR, owner sysop, mode 444)"
    std::uint64_t names = 1;  // of an ordinary file: more than 1 for hard links
  };
  Refusal WhyRefused(std::string_view path);
  // Why a file that is not there cannot be made: its folder may not be written by the user
  // (kFolderNotWritable), or a folder on its way is closed (kFolderClosed); kNone otherwise.
  Refusal WhyNotMade(std::string_view path);
  // Why a write to a file failed with kDiskWrite, and what to do: the process's file-size
  // limit (ulimit -f) is reached, or else its file system is full (or the quota there used
  // up); "" when the path names no place.
  std::string WhyWriteFailed(std::string_view path);

  // Gives a directory (no link) a new name in the same folder; a name that exists already is
  // refused with kAccessDenied.
  DosError RenameDir(std::string_view from, std::string_view to);
  // Moves a file over another in one step: whoever looks finds the old file or the new one.
  DosError Replace(std::string_view from, std::string_view to);
  // Which host file a path names; a missing one is kFileNotFound or kPathNotFound.
  Result<FileIdentity> Identity(std::string_view path);

  // True when the path's last component is a symbolic link, dangling or not.
  bool IsLink(std::string_view path);

  // Find first / find next, taken whole: every entry of the directory named by the pattern's
  // directory part that matches the pattern's last component ("*.*", "*.MOD", "SONG?.ZIP")
  // and the search attribute, in the order the entries were made (oldest first; see Find in
  // dos.cpp for how the host tells it). Attribute kArchive (32) returns
  // ordinary and read-only files only; kDirectory adds directories, kHidden hidden ones. No
  // match is an empty list (DOS's error 18); a missing directory is kPathNotFound.
  Result<std::vector<DirEntry>> Find(std::string_view pattern, std::uint8_t attributes);

  // The host path a DOS path names: every existing component found without regard to case
  // (an exact host name wins, else the first case variant in sorted order, or the alias's
  // host name); components that do not exist yet are kept as written.
  Result<std::string> HostPath(std::string_view path);
  // The DOS path of a host path (absolute, or from the process's working directory): the
  // drive whose folder holds it and every component as the host spells it where a command
  // tail can carry it (as SpelledPath), else by its alias, for a child that looks it up afresh.
  // kInvalidDrive when no drive holds it.
  Result<std::string> DosPathOf(std::string_view host_path);
  // The name DOS shows for a host file in its folder, as DosPathOf gives its last component:
  // only that folder is read, and only for a name that is no valid 8.3 name.
  std::string DosNameOf(const std::string& host_folder, const std::string& host_name);

  // The DOS path of an existing entry spelt with its host names (a held folder's as held),
  // for a child that looks it up afresh: no 8.3 alias in it can name a sibling made since.
  // A host name that a command tail or a DOS path cannot carry (a blank, a control
  // character, ":", a wildcard) keeps its DOS name.
  Result<std::string> SpelledPath(std::string_view path);

  // Runs a program (a DOS path) with a command tail and waits. The tail is split into
  // arguments at blanks (every code of 32 or less; no quoting, no shell), the child runs in
  // the current directory. A program that cannot be found is the error; one that cannot be
  // started has started false and start_errno set.
  Result<host::ChildExit> Exec(std::string_view program, std::string_view tail, host::ProcessRunner& runner);

  // Today's date as DOS gives it, by the layer's clock (see UseClock) in the local time zone.
  struct Date {
    int year;
    int month;
    int day;
  };
  Date Today() const;

  // Every file opened or created from now on lets faults cut its writes short (null: none).
  void InjectFaults(WriteFaults* faults);
  // The clock of the layer: today's date, and whether a directory's last change is old enough
  // for its listing to be trusted; the host's until then. It must outlive the layer.
  void UseClock(const host::Clock& clock);

  // Holds the directory a path names now, by descriptor, to the layer's end: every later path
  // that begins with the same components (in any case, or by the same 8.3 alias) goes on
  // from the directory held, and its alias is never looked up again. An alias names another
  // folder once a sibling sharing its first characters is made; a run must not follow it.
  DosError HoldDirectory(std::string_view path);

  // Locks a directory for this process alone, without waiting: kAccessDenied while another
  // holder has it, kPathNotFound when it is no directory.
  Result<DirectoryLock> LockDirectory(std::string_view path);

  // The next count opens are likely of files in the folder at dir_path, one after the other
  // (a walk over an area's listing), so it may pay to read the folder's names once.
  void ExpectOpens(std::string_view dir_path, std::int64_t count);

  struct Impl;

 private:
  explicit Dos(std::unique_ptr<Impl> impl);
  Result<File> OpenFile(std::string_view path);
  std::unique_ptr<Impl> impl_;
};

}  // namespace dos
