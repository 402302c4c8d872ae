#include "dos/command_words.h"
#include "dos/dos.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>

#include "common/ascii_case.h"
#include "host/account.h"
#include "host/directory.h"
#include "host/file_tree.h"
#include "host/own_file.h"
#include "dos/resolver.h"
#include "dos/short_name.h"
#include "dos/wildcard.h"

namespace dos {
namespace {

bool IsUnder(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

std::vector<std::string> Components(std::string_view relative) {
  std::vector<std::string> components;
  for (const auto& part : std::filesystem::path(relative)) {
    if (!part.empty() && part != "/") components.push_back(part.string());
  }
  return components;
}

DosError ErrnoError() { return FromErrno(errno); }

// Opens the entry a path resolved to, beside its directory's descriptor when there is one.
Result<File> OpenHost(const Resolved& target, int flags) {
  flags |= O_CLOEXEC;
  int fd = target.parent_fd >= 0
               ? ::openat(target.parent_fd, target.components.back().c_str(), flags, 0666)
               : ::open(target.Host().c_str(), flags, 0666);
  if (fd < 0) return ErrnoError();
  return File(fd);
}

// A file operation's last component: DOS refuses wildcards there, and a path that ends at a
// directory names no file.
bool NamesFile(const DosPath& path) {
  return !path.components.empty() && !HasWildcard(path.components.back());
}

// A last component that names a file in its folder as written: no "." or "..", no wildcard.
bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && !HasWildcard(name) &&
         name.find('\0') == std::string_view::npos && name.find(':') == std::string_view::npos;
}

bool IsWritableFile(const struct stat& status) {
  return !S_ISDIR(status.st_mode) && !IsReadOnly(status);
}

// An existing ordinary file that DOS lets a program open or delete. Root may write anything;
// DOS's read-only bit stops everyone.
Result<Resolved> WritableFile(Dos::Impl& impl, std::string_view path) {
  DosPath parsed = ParseDosPath(path);
  if (!NamesFile(parsed)) return DosError::kFileNotFound;
  Result<Resolved> target = impl.Resolve(parsed);
  if (!target) return target;
  if (!target->exists()) return target->Missing();
  if (!IsWritableFile(target->status)) return DosError::kAccessDenied;
  return target;
}

// An existing file opened in mode 2 beside its directory's descriptor; the descriptor tells
// what the name is.
Result<File> OpenWritable(int dir_fd, const std::string& name) {
  int fd = ::openat(dir_fd, name.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return ErrnoError();
  File file(fd);
  struct stat status;
  if (::fstat(fd, &status) != 0) return ErrnoError();
  // Mode 2 opens files: a FIFO or a device under a file's name is none.
  if (!IsWritableFile(status) || !S_ISREG(status.st_mode)) return DosError::kAccessDenied;
  file.set_size_when_opened(static_cast<std::uint64_t>(status.st_size));
  return file;
}

}  // namespace

Dos::Dos(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Dos::~Dos() = default;

namespace {

// The drive whose folder holds an absolute host path (the deepest, where several do), and the
// host components of the path below that folder; nothing when none holds it.
struct OnDrive {
  int drive = 0;
  std::vector<std::string> components;
};
std::optional<OnDrive> DriveHolding(const DriveMap& drives, const std::string& path) {
  std::optional<OnDrive> best;
  std::size_t best_length = 0;
  for (int drive = 0; drive < 26; ++drive) {
    std::optional<std::string> root = drives.Root(static_cast<char>('A' + drive));
    if (!root) continue;
    // The path may be given with the mapped folder's links resolved.
    std::error_code ec;
    std::string real_root = std::filesystem::canonical(*root, ec).string();
    for (const std::string& candidate : {*root, ec ? *root : real_root}) {
      if (!IsUnder(path, candidate) || (best && candidate.size() <= best_length)) continue;
      best_length = candidate.size();
      best = OnDrive{drive, Components(candidate == "/" ? path : path.substr(candidate.size()))};
    }
  }
  return best;
}

std::string AbsoluteHostPath(std::string_view host_path) {
  std::string path = std::filesystem::absolute(host_path).lexically_normal().string();
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

Result<std::unique_ptr<Dos>> Dos::Start(DriveMap drives, std::string_view host_cwd) {
  auto impl = std::make_unique<Impl>();
  std::optional<OnDrive> here = DriveHolding(drives, AbsoluteHostPath(host_cwd));
  if (!here) return DosError::kInvalidDrive;
  impl->current_drive = here->drive;
  impl->SetCwd(here->drive, std::move(here->components));
  // SIGXFSZ would kill the program at the file-size limit; ignored, the write gets EFBIG.
  std::signal(SIGXFSZ, SIG_IGN);
  impl->drives = std::move(drives);
  if (::chdir(impl->Here().Host().c_str()) != 0) return ErrnoError();
  return std::unique_ptr<Dos>(new Dos(std::move(impl)));
}

// A host name that a command tail and a DOS path carry as it is: no blank, control character,
// ":" or wildcard.
namespace {
bool CarriedByTail(const std::string& name) {
  return std::none_of(name.begin(), name.end(), [](char c) {
    return static_cast<unsigned char>(c) <= 32 || c == ':' || HasWildcard(std::string_view(&c, 1));
  });
}
}  // namespace

std::string Dos::DosNameOf(const std::string& host_folder, const std::string& host_name) {
  return IsShortName(host_name) ? host_name : impl_->cache.DosName(host_folder, host_name);
}

Result<std::string> Dos::DosPathOf(std::string_view host_path) {
  std::optional<OnDrive> on = DriveHolding(impl_->drives, AbsoluteHostPath(host_path));
  if (!on) return DosError::kInvalidDrive;
  std::string host = *impl_->drives.Root(static_cast<char>('A' + on->drive));
  std::string text = std::string(1, static_cast<char>('A' + on->drive)) + ":\\";
  for (std::size_t i = 0; i < on->components.size(); ++i) {
    if (i > 0) text += '\\';
    // As the host spells it where a tail carries it: no alias that a sibling made since
    // could take over.
    const std::string& name = on->components[i];
    text += CarriedByTail(name) ? name : DosNameOf(host, name);
    host = host::JoinHostPath(host, on->components[i]);
  }
  return text;
}

std::string Dos::CurrentDir() const {
  Resolved here = impl_->Here();
  std::string text = std::string(1, static_cast<char>('A' + impl_->current_drive)) + ":\\";
  for (std::size_t i = 0; i < here.components.size(); ++i) {
    if (i > 0) text += '\\';
    text += impl_->cache.DosName(here.HostPrefix(i), here.components[i]);
  }
  return text;
}

DosError Dos::ChangeDir(std::string_view path) {
  if (path.empty()) return DosError::kPathNotFound;
  Result<Resolved> target = impl_->Resolve(path);
  if (!target) return target.error();
  if (!target->is_directory()) return DosError::kPathNotFound;
  if (::chdir(target->Host().c_str()) != 0) {
    return errno == ENOENT ? DosError::kPathNotFound : ErrnoError();
  }
  impl_->current_drive = target->drive;
  impl_->SetCwd(target->drive, std::move(target->components));
  return DosError::kNone;
}

DosError Dos::MakeDir(std::string_view path) {
  DosPath parsed = ParseDosPath(path);
  if (!NamesFile(parsed)) return parsed.components.empty() ? DosError::kAccessDenied
                                                           : DosError::kPathNotFound;
  Result<Resolved> target = impl_->Resolve(parsed);
  if (!target) return target.error();
  if (target->exists()) return DosError::kAccessDenied;
  if (!target->parent_exists()) return DosError::kPathNotFound;
  if (::mkdir(target->Host().c_str(), 0777) != 0) return ErrnoError();
  impl_->Changed(target->HostParent());
  return DosError::kNone;
}

Result<File> Dos::Open(std::string_view path) {
  Result<File> file = OpenFile(path);
  if (file) file->InjectFaults(impl_->faults);
  return file;
}

namespace {

// What a failed open of a name costs, and what reading a folder costs for each name in it,
// and the bytes a name takes in a folder on the host: enough to weigh one against the other.
constexpr std::int64_t kFailedOpenNs = 2000;
constexpr std::int64_t kReadNsPerName = 700;
constexpr std::int64_t kFolderBytesPerName = 32;
// The fewest a name takes in a folder's size: a short name's entry on ext4 or tmpfs.
constexpr std::int64_t kFolderBytesPerEntry = 20;
// Opens seen before the share of names written in the wrong case is trusted.
constexpr std::int64_t kOpensBeforeWeighing = 16;

std::uint32_t NameHash(std::string_view name) {
  const std::uint64_t hash = std::hash<std::string_view>{}(name);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

bool Holds(const std::vector<std::uint32_t>& hashes, std::string_view name) {
  return std::binary_search(hashes.begin(), hashes.end(), NameHash(name));
}

// Reads the folder's names once the opens still expected in it would cost more in failed
// opens of names as written than the read does.
void WeighReadingNames(KnownDir& dir, const struct stat& dir_status) {
  // Names read in a folder changed a moment ago could miss a change made in the same tick.
  if (!dir.settled || dir.names_read || dir.opens < kOpensBeforeWeighing || dir.exact_misses == 0) return;
  const std::int64_t still_expected = dir.expected_opens - dir.opens;
  if (still_expected <= 0) return;
  const std::int64_t saved_ns = still_expected * dir.exact_misses / dir.opens * kFailedOpenNs;
  const std::int64_t read_ns = dir_status.st_size / kFolderBytesPerName * kReadNsPerName;
  if (saved_ns <= read_ns) return;
  int err = 0;
  dir.ForgetNames();
  // Only the hashes are kept: a folder of 100,000 names takes 800 KB, not its names' 6 MB.
  // Room for them at once, from the folder's size (ext4 takes some 20 to 30 bytes a name),
  // so that no vector grows by doubling through the read.
  const auto room = static_cast<std::size_t>(dir_status.st_size / kFolderBytesPerEntry);
  dir.name_hashes.reserve(room);
  dir.upper_hashes.reserve(room);
  const bool read = host::ForEachName(dir.fd.get(), err, [&](std::string_view name) {
    dir.name_hashes.push_back(NameHash(name));
    dir.upper_hashes.push_back(NameHash(common::AsciiUpper(name)));
  });
  if (!read) {
    dir.ForgetNames();
    return;
  }
  std::sort(dir.name_hashes.begin(), dir.name_hashes.end());
  std::sort(dir.upper_hashes.begin(), dir.upper_hashes.end());
  dir.names_read = true;
}

// A file of a known folder, the short way.
Result<File> OpenInKnownDir(Dos::Impl& impl, KnownDir& dir, const struct stat& dir_status,
                            std::string_view last) {
  // Names are looked up here record after record. A small folder is read once and its
  // listing kept; in a big one whose listing is not kept, the name's likely forms are
  // opened first: one open where the name is right, not a read of every name.
  if (!impl.cache.Holds(dir.host, dir_status) && WorthTryingCandidates(dir_status)) {
    std::array<std::string, 3> names;
    const int count = CaseCandidates(last, names);
    ++dir.opens;
    for (int i = 0; i < count; ++i) {
      // The names read say which form is there, so that no open fails on a name as written.
      if (dir.names_read && !Holds(dir.name_hashes, names[i])) continue;
      Result<File> file = OpenWritable(dir.fd.get(), names[i]);
      if (file || file.error() != DosError::kFileNotFound) {
        if (i > 0 && !dir.names_read) {
          ++dir.exact_misses;
          WeighReadingNames(dir, dir_status);
        }
        return file;
      }
    }
    // No other case variant and no alias (aliases hold a tilde): the listing would say the
    // same, and need not be read for it.
    if (dir.names_read && !Holds(dir.upper_hashes, common::AsciiUpper(last)) &&
        last.find('~') == std::string_view::npos)
      return DosError::kFileNotFound;
  }
  std::optional<std::string> name = impl.cache.LookupInListing(dir.host, dir.fd.get(), dir_status, last);
  if (!name) return DosError::kFileNotFound;
  return OpenWritable(dir.fd.get(), *name);
}

// OpenInKnownDir; a name not found in a folder whose status was trusted from a moment ago is
// looked up once more after the folder is asked again, since it may have changed.
Result<File> OpenAskingAgain(Dos::Impl& impl, KnownDir& dir, struct stat& dir_status, std::string_view name) {
  Result<File> file = OpenInKnownDir(impl, dir, dir_status, name);
  if (file || file.error() != DosError::kFileNotFound || !dir.trusted_recent) return file;
  KnownDir* asked = impl.Confirm(dir, dir_status, /*recent_ok=*/false);
  if (!asked) return DosError::kFileNotFound;
  return OpenInKnownDir(impl, *asked, dir_status, name);
}

}  // namespace

void Dos::ExpectOpens(std::string_view dir_path, std::int64_t count) {
  struct stat status;
  Result<KnownDir*> dir = impl_->OpenDirectory(ParseDosPath(dir_path), status);
  if (!dir) return;
  (*dir)->expected_opens = count;
  (*dir)->opens = 0;
  (*dir)->exact_misses = 0;
}

Result<File> Dos::OpenFile(std::string_view path) {
  // A record's file in a folder already known (the common case) goes the short way; the
  // result is the one the long way below gives.
  Impl& impl = *impl_;
  // Up to the last separator, looked for from the end a character at a time.
  std::size_t folder_length = path.size();
  while (folder_length != 0 && path[folder_length - 1] != '\\' && path[folder_length - 1] != '/') --folder_length;
  const std::string_view folder_text = path.substr(0, folder_length);
  const std::string_view name = path.substr(folder_text.size());
  struct stat dir_status;
  if (!folder_text.empty() && impl.last_folder && impl.last_folder_generation == impl.generation &&
      folder_text == impl.last_folder_text && PlainName(name)) {
    if (KnownDir* dir = impl.Confirm(*impl.last_folder, dir_status, /*recent_ok=*/true))
      return OpenAskingAgain(impl, *dir, dir_status, name);
  }
  const DosPath parsed = ParseDosPath(path);
  if (!NamesFile(parsed)) return DosError::kFileNotFound;
  if (KnownDir* dir = impl.KnownParent(parsed, dir_status, /*recent_ok=*/true)) {
    const std::string_view last = parsed.components.back();
    if (!folder_text.empty() && last == name) {
      impl.last_folder_text.assign(folder_text);
      impl.last_folder = dir;
      impl.last_folder_generation = impl.generation;
    }
    return OpenAskingAgain(impl, *dir, dir_status, last);
  }

  // The descriptor is asked for the status: one lookup of the name instead of two.
  Result<Resolved> target = impl_->Resolve(parsed, /*stat_last=*/false);
  if (!target) return target.error();
  if (!target->exists()) return target->Missing();
  if (target->status_known && (!IsWritableFile(target->status) || !S_ISREG(target->status.st_mode)))
    return DosError::kAccessDenied;
  if (!target->status_known) return OpenWritable(target->parent_fd, target->components.back());
  return OpenHost(*target, O_RDWR);
}

namespace {

// " (/srv/bbs/MODS.DIR, owner sysop, mode 644)"
std::string Facts(const std::string& host, const struct stat& status) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(status.st_mode & 0777));
  return " (" + host + ", owner " + host::UserName(status.st_uid) + ", mode " + mode + ")";
}

// The deepest folder found on the way to a path that is not there, when the user may not
// read and search it: the lookup of the next name could not see that name.
Dos::Refusal ClosedFolder(const Resolved& target) {
  if (target.blocked || target.found >= target.components.size()) return {};
  const std::string folder = target.HostPrefix(target.found);
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return {};
  if (::faccessat(AT_FDCWD, folder.c_str(), R_OK | X_OK, AT_EACCESS) == 0) return {};
  return {Dos::Refusal::Kind::kFolderClosed, "the folder" + Facts(folder, status) +
                                                 " cannot be read and searched by user " +
                                                 host::UserName(host::EffectiveUser())};
}

}  // namespace

Dos::Refusal Dos::WhyNotMade(std::string_view path) {
  const DosPath parsed = ParseDosPath(path);
  if (!NamesFile(parsed)) return {};
  Result<Resolved> target = impl_->Resolve(parsed);
  if (!target || target->exists()) return {};
  if (!target->parent_exists()) return ClosedFolder(*target);
  const std::string folder = target->HostParent();
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) return {};
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return {};
  return {Refusal::Kind::kFolderNotWritable, "the folder" + Facts(folder, status) + " cannot be written by user " +
                                                 host::UserName(host::EffectiveUser())};
}

Dos::Refusal Dos::WhyRefused(std::string_view path) {
  const DosPath parsed = ParseDosPath(path);
  if (!NamesFile(parsed)) return {};
  Result<Resolved> target = impl_->Resolve(parsed);
  if (!target) return {};
  using Kind = Refusal::Kind;
  // A link that leads nowhere is there all the same, and is no file of the program's own.
  const std::optional<struct stat> itself =
      target->parent_exists() ? host::StatNoFollow(AT_FDCWD, target->Host()) : std::nullopt;
  if (itself && S_ISLNK(itself->st_mode) && !target->exists())
    return {Kind::kNotOwn, "it is a symbolic link to " + host::LinkTarget(AT_FDCWD, target->Host()) + ", which is not there (" +
                               target->Host() + ")"};
  if (!target->exists()) return ClosedFolder(*target);
  const std::string host = target->Host();
  const struct stat& status = target->status;
  const std::string facts = Facts(host, status);
  if (!S_ISREG(status.st_mode))
    return {Kind::kNoFile, std::string(S_ISDIR(status.st_mode) ? "it is a directory" : "it is no ordinary file") + facts};
  if (IsReadOnly(status)) return {Kind::kReadOnly, "the file exists but is read-only" + facts};
  if (::faccessat(AT_FDCWD, host.c_str(), R_OK | W_OK, AT_EACCESS) == 0) {
    if (itself && S_ISLNK(itself->st_mode))
      return {Kind::kNotOwn, "it is a symbolic link to " + host::LinkTarget(AT_FDCWD, host) + facts};
    if (status.st_nlink > 1)
      return {Kind::kNotOwn, "it is a file with " + std::to_string(status.st_nlink) + " names (hard links)" + facts,
              static_cast<std::uint64_t>(status.st_nlink)};
    return {};
  }
  if (errno == EROFS) return {Kind::kReadOnlyFileSystem, "the file exists on a file system mounted read-only" + facts};
  return {Kind::kNoWriteRight,
          "the file exists but cannot be written by user " + host::UserName(host::EffectiveUser()) + facts};
}

std::string Dos::WhyWriteFailed(std::string_view path) {
  Result<Resolved> target = impl_->Resolve(ParseDosPath(path));
  if (!target) return {};
  // The write's own bytes may have been given back since (a copy that failed is removed).
  struct statvfs disk;
  const bool full = ::statvfs(target->HostParent().c_str(), &disk) == 0 && disk.f_bavail == 0;
  rlimit limit;
  if (!full && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    return "the process may write files of at most " + std::to_string(limit.rlim_cur) +
           " bytes: raise the limit (ulimit -f)";
  return "the file system of " + target->HostParent() + " is full, or the user's quota on it is used up: make room on it";
}

Result<File> Dos::OpenForReading(std::string_view path) {
  DosPath parsed = ParseDosPath(path);
  if (!NamesFile(parsed)) return DosError::kFileNotFound;
  Result<Resolved> target = impl_->Resolve(parsed);
  if (!target) return target.error();
  if (!target->exists()) return target->Missing();
  if (!S_ISREG(target->status.st_mode)) return DosError::kAccessDenied;
  return OpenHost(*target, O_RDONLY);
}

namespace {

// An existing file opened with flags, else a new one made with them (and O_CREAT); DOS
// refuses a read-only one.
Result<File> OpenOrMake(Dos::Impl& impl, std::string_view path, int flags) {
  DosPath parsed = ParseDosPath(path);
  if (!NamesFile(parsed)) return DosError::kPathNotFound;
  Result<Resolved> target = impl.Resolve(parsed);
  if (!target) return target.error();
  if (target->exists()) {
    if (!IsWritableFile(target->status)) return DosError::kAccessDenied;
    return OpenHost(*target, flags);
  }
  if (!target->parent_exists()) return DosError::kPathNotFound;
  Result<File> file = OpenHost(*target, flags | O_CREAT);
  impl.Changed(target->HostParent());
  return file;
}

}  // namespace

Result<File> Dos::Create(std::string_view path) {
  Result<File> file = OpenOrMake(*impl_, path, O_RDWR | O_TRUNC);
  if (file) file->InjectFaults(impl_->faults);
  return file;
}

Result<File> Dos::Append(std::string_view path) { return OpenOrMake(*impl_, path, O_WRONLY | O_APPEND); }

Result<File> Dos::OpenOwn(std::string_view path, Own how) {
  DosPath parsed = ParseDosPath(path);
  if (!NamesFile(parsed)) return DosError::kPathNotFound;
  Result<Resolved> target = impl_->Resolve(parsed);
  if (!target) return target.error();
  if (!target->parent_exists()) return DosError::kPathNotFound;
  const int flags = how == Own::kAppend ? O_WRONLY | O_APPEND | O_CREAT : how == Own::kCreate ? O_RDWR | O_CREAT : O_RDWR;
  const std::string& name = target->components.back();
  host::NotOwn why = host::NotOwn::kOwn;
  int err = 0;
  host::UniqueFd fd = target->parent_fd >= 0 ? host::OpenOwnFile(target->parent_fd, name, flags, why, err)
                                             : host::OpenOwnFile(AT_FDCWD, target->Host(), flags, why, err);
  if (!target->exists()) impl_->Changed(target->HostParent());
  if (why != host::NotOwn::kOwn) return DosError::kAccessDenied;
  if (!fd.valid()) return FromErrno(err);
  File file(fd.release());
  struct stat status;
  if (::fstat(file.descriptor(), &status) != 0) return ErrnoError();
  if (IsReadOnly(status)) return DosError::kAccessDenied;
  file.InjectFaults(impl_->faults);
  if (how == Own::kCreate)
    if (DosError emptied = file.Resize(0); emptied != DosError::kNone) return emptied;
  return file;
}

DosError Dos::Delete(std::string_view path) {
  Result<Resolved> target = WritableFile(*impl_, path);
  if (!target) {
    // A dangling link is no file to delete either.
    if (IsLink(path)) return DosError::kAccessDenied;
    return target.error();
  }
  const std::string& name = target->components.back();
  const std::optional<struct stat> itself =
      host::StatNoFollow(target->parent_fd >= 0 ? target->parent_fd : AT_FDCWD,
                         target->parent_fd >= 0 ? name : target->Host());
  if (!itself) return ErrnoError();
  if (host::WhyNotOwn(*itself) != host::NotOwn::kOwn) return DosError::kAccessDenied;
  const int removed = target->parent_fd >= 0
                          ? ::unlinkat(target->parent_fd, target->components.back().c_str(), 0)
                          : ::unlink(target->Host().c_str());
  if (removed != 0) return ErrnoError();
  impl_->Changed(target->HostParent());
  return DosError::kNone;
}

DosError Dos::RemoveDir(std::string_view path) {
  Result<Resolved> target = impl_->Resolve(path);
  if (!target) return target.error();
  if (!target->is_directory() || target->components.empty()) return DosError::kPathNotFound;
  if (::rmdir(target->Host().c_str()) != 0) return ErrnoError();
  impl_->Changed(target->HostParent());
  return DosError::kNone;
}

namespace {

// Moves a file to a new name; over_file says whether a file there (one DOS lets a program
// write) may be taken over, as the host's rename does in one step.
DosError MoveFile(Dos::Impl& impl, std::string_view from, std::string_view to, bool over_file) {
  Result<Resolved> source = WritableFile(impl, from);
  if (!source) return source.error();
  DosPath parsed = ParseDosPath(to);
  if (!NamesFile(parsed)) return DosError::kPathNotFound;
  Result<Resolved> target = impl.Resolve(parsed);
  if (!target) return target.error();
  if (target->exists() && !(over_file && IsWritableFile(target->status))) return DosError::kAccessDenied;
  if (!target->parent_exists()) return DosError::kPathNotFound;
  if (::rename(source->Host().c_str(), target->Host().c_str()) != 0) return ErrnoError();
  impl.Changed(source->HostParent());
  impl.Changed(target->HostParent());
  return DosError::kNone;
}

}  // namespace

DosError Dos::RenameDir(std::string_view from, std::string_view to) {
  Result<Resolved> source = impl_->Resolve(from);
  if (!source) return source.error();
  if (!source->is_directory() || source->components.empty() || IsLink(from)) return DosError::kPathNotFound;
  Result<Resolved> target = impl_->Resolve(to);
  if (!target) return target.error();
  if (target->exists() || IsLink(to)) return DosError::kAccessDenied;
  if (!target->parent_exists()) return DosError::kPathNotFound;
  if (::rename(source->Host().c_str(), target->Host().c_str()) != 0) return ErrnoError();
  impl_->Changed(source->HostParent());
  impl_->Changed(target->HostParent());
  return DosError::kNone;
}

DosError Dos::Rename(std::string_view from, std::string_view to) { return MoveFile(*impl_, from, to, false); }

DosError Dos::Replace(std::string_view from, std::string_view to) { return MoveFile(*impl_, from, to, true); }

bool Dos::IsLink(std::string_view path) {
  DosPath parsed = ParseDosPath(path);
  if (!NamesFile(parsed)) return false;
  Result<Resolved> target = impl_->Resolve(parsed);
  if (!target || !target->parent_exists()) return false;
  const std::optional<struct stat> itself = host::StatNoFollow(AT_FDCWD, target->Host());
  return itself && S_ISLNK(itself->st_mode);
}

Result<FileIdentity> Dos::Identity(std::string_view path) {
  Result<Resolved> target = impl_->Resolve(path);
  if (!target) return target.error();
  if (!target->exists()) return target->Missing();
  return FileIdentity{static_cast<std::uint64_t>(target->status.st_dev),
                      static_cast<std::uint64_t>(target->status.st_ino)};
}

Dos::Date Dos::Today() const {
  const host::LocalTime now = host::LocalTimeOf(impl_->cache.clock().NowNs());
  return {now.year, now.month, now.day};
}

void Dos::InjectFaults(WriteFaults* faults) { impl_->faults = faults; }

DosError Dos::HoldDirectory(std::string_view path) { return impl_->Hold(ParseDosPath(path)); }

void Dos::UseClock(const host::Clock& clock) { impl_->cache.UseClock(clock); }

DosError Dos::ClearReadOnly(std::string_view path) {
  Result<Resolved> target = impl_->Resolve(path);
  if (!target) return target.error();
  if (!target->exists()) return target->Missing();
  mode_t mode = (target->status.st_mode & 07777) | S_IWUSR;
  const int changed = target->parent_fd >= 0 && !target->components.empty()
                          ? ::fchmodat(target->parent_fd, target->components.back().c_str(), mode, 0)
                          : ::chmod(target->Host().c_str(), mode);
  if (changed != 0) return ErrnoError();
  return DosError::kNone;
}

Result<std::vector<DirEntry>> Dos::Find(std::string_view pattern, std::uint8_t attributes) {
  // A bare pattern ("*.*") searches the current directory: nothing to take apart.
  DosPath parsed;
  std::string name_pattern;
  if (pattern.find_first_of("\\/:") == std::string_view::npos) {
    name_pattern = pattern;
  } else {
    parsed = ParseDosPath(pattern);
    if (parsed.components.empty()) return std::vector<DirEntry>{};
    name_pattern = parsed.components.back();
    parsed.components.pop_back();
  }
  if (name_pattern.empty()) return std::vector<DirEntry>{};
  struct stat dir_status;
  Result<KnownDir*> dir = impl_->OpenDirectory(parsed, dir_status);
  if (!dir) return dir.error();
  const int dir_fd = (*dir)->fd.get();
  Result<std::shared_ptr<const DirListing>> listing =
      impl_->cache.Listing((*dir)->host, dir_fd, dir_status);
  if (!listing) return listing.error();
  const DirListing& entries = **listing;

  struct Found {
    DirEntry entry;
    std::optional<std::int64_t> born_ns;
    ino_t inode;
  };
  std::vector<Found> found;
  for (std::size_t i = 0; i < entries.host_names.size(); ++i) {
    const std::string& host_name = entries.host_names[i];
    if (!MatchesWildcard(name_pattern, entries.dos_names[i])) continue;
    std::optional<host::EntryStatus> entry = host::StatEntry(dir_fd, host_name.c_str());
    if (!entry) continue;
    const struct stat& status = entry->status;

    std::uint8_t entry_attributes = 0;
    if (S_ISDIR(status.st_mode)) {
      entry_attributes = attr::kDirectory;
    } else if (S_ISREG(status.st_mode)) {
      entry_attributes = attr::kArchive;
      if (IsReadOnly(status)) entry_attributes |= attr::kReadOnly;
    } else {
      continue;  // devices, pipes and sockets have no DOS form
    }
    if (host_name.front() == '.') entry_attributes |= attr::kHidden;
    // Read-only and archive files always match; hidden entries and directories only when asked.
    std::uint8_t special = entry_attributes & (attr::kHidden | attr::kDirectory);
    if ((special & attributes) != special) continue;

    found.push_back({{entries.dos_names[i], entry_attributes,
                      S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0,
                      entry->link || (S_ISREG(status.st_mode) && status.st_nlink > 1)},
                     entry->born_ns,
                     status.st_ino});
  }
  // DOS gives a directory's entries in the order of their slots, which in a folder emptied
  // and filled again (temp, after an archiver) is the order they were made in: the first
  // module found is the first one unpacked. Birth times tell that order; entries made in the
  // same clock tick, or a file system without birth times, fall back on the inode number (the
  // host hands those out in turn), then the name.
  const bool all_born = std::all_of(found.begin(), found.end(), [](const Found& f) { return f.born_ns.has_value(); });
  std::sort(found.begin(), found.end(), [all_born](const Found& a, const Found& b) {
    if (all_born && *a.born_ns != *b.born_ns) return *a.born_ns < *b.born_ns;
    if (a.inode != b.inode) return a.inode < b.inode;
    return a.entry.name < b.entry.name;
  });
  std::vector<DirEntry> listed;
  listed.reserve(found.size());
  for (Found& f : found) listed.push_back(std::move(f.entry));
  return listed;
}

Result<std::string> Dos::HostPath(std::string_view path) {
  Result<Resolved> target = impl_->Resolve(path);
  if (!target) return target.error();
  return target->Host();
}

Result<std::string> Dos::SpelledPath(std::string_view path) {
  Result<Resolved> target = impl_->Resolve(path);
  if (!target) return target.error();
  if (!target->exists()) return target->Missing();
  std::string text = std::string(1, static_cast<char>('A' + target->drive)) + ":\\";
  for (std::size_t i = 0; i < target->components.size(); ++i) {
    const std::string& name = target->components[i];
    if (i > 0) text += '\\';
    text += CarriedByTail(name) ? name : impl_->cache.DosName(target->HostPrefix(i), name);
  }
  return text;
}

Result<host::ChildExit> Dos::Exec(std::string_view program, std::string_view tail,
                                  host::ProcessRunner& runner) {
  Result<Resolved> target = impl_->Resolve(program);
  if (!target) return target.error();
  if (!target->exists() || !S_ISREG(target->status.st_mode)) return DosError::kFileNotFound;
  return runner.Run(target->Host(), SplitWords(tail), impl_->Here().Host());
}

DosError Dos::SyncDir(std::string_view path) {
  Result<Resolved> target = impl_->Resolve(path);
  if (!target) return target.error();
  if (!target->is_directory()) return DosError::kPathNotFound;
  const host::UniqueFd fd = OpenHostDir(target->Host());
  if (!fd.valid()) return ErrnoError();
  return ::fsync(fd.get()) == 0 ? DosError::kNone : ErrnoError();
}

Result<DirectoryLock> Dos::LockDirectory(std::string_view path) {
  Result<Resolved> target = impl_->Resolve(path);
  if (!target) return target.error();
  if (!target->is_directory()) return DosError::kPathNotFound;
  // Without O_CLOEXEC: the children inherit the descriptor, so the lock stays held until the
  // last of them has ended, also when this program is killed first.
  host::UniqueFd fd(::open(target->Host().c_str(), O_RDONLY | O_DIRECTORY));
  if (!fd.valid()) return ErrnoError();
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    return errno == EWOULDBLOCK ? DosError::kAccessDenied : ErrnoError();
  }
  return DirectoryLock(std::move(fd));
}

}  // namespace dos
