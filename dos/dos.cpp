#include "dos/dos.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "dos/resolver.h"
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

Result<File> OpenHost(const std::string& host_path, int flags) {
  int fd = ::open(host_path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return ErrnoError();
  return File(fd);
}

// A file operation's last component: DOS refuses wildcards there, and a path that ends at a
// directory names no file.
bool NamesFile(const DosPath& path) {
  return !path.components.empty() && !HasWildcard(path.components.back());
}

bool IsWritableFile(const struct stat& status) {
  return !S_ISDIR(status.st_mode) && !IsReadOnly(status);
}

// An existing ordinary file that DOS lets a program open or delete. Root may write anything;
// DOS's read-only bit stops everyone.
Result<Resolved> WritableFile(Dos::Impl& impl, std::string_view path) {
  DosPath parsed = ParseDosPath(path);
  if (!NamesFile(parsed)) return DosError::kFileNotFound;
  Result<Resolved> target = impl.Resolve(std::move(parsed));
  if (!target) return target;
  if (!target->exists()) return target->Missing();
  if (!IsWritableFile(target->status)) return DosError::kAccessDenied;
  return target;
}

}  // namespace

Dos::Dos(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Dos::~Dos() = default;

Result<std::unique_ptr<Dos>> Dos::Start(DriveMap drives, std::string_view host_cwd) {
  std::string cwd = std::filesystem::absolute(host_cwd).lexically_normal().string();
  if (cwd.size() > 1 && cwd.back() == '/') cwd.pop_back();

  auto impl = std::make_unique<Impl>();
  std::size_t best_length = 0;
  bool found = false;
  for (int drive = 0; drive < 26; ++drive) {
    std::optional<std::string> root = drives.Root(static_cast<char>('A' + drive));
    if (!root) continue;
    // The start directory may be given with the mapped folder's links resolved.
    std::error_code ec;
    std::string real_root = std::filesystem::canonical(*root, ec).string();
    for (const std::string& candidate : {*root, ec ? *root : real_root}) {
      if (!IsUnder(cwd, candidate) || (found && candidate.size() <= best_length)) continue;
      found = true;
      best_length = candidate.size();
      impl->current_drive = drive;
      impl->cwd[drive] = Components(candidate == "/" ? cwd : cwd.substr(candidate.size()));
    }
  }
  if (!found) return DosError::kInvalidDrive;
  impl->drives = std::move(drives);
  if (::chdir(impl->Here().Host().c_str()) != 0) return ErrnoError();
  return std::unique_ptr<Dos>(new Dos(std::move(impl)));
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
  impl_->cwd[target->drive] = std::move(target->components);
  return DosError::kNone;
}

DosError Dos::MakeDir(std::string_view path) {
  DosPath parsed = ParseDosPath(path);
  if (!NamesFile(parsed)) return parsed.components.empty() ? DosError::kAccessDenied
                                                           : DosError::kPathNotFound;
  Result<Resolved> target = impl_->Resolve(std::move(parsed));
  if (!target) return target.error();
  if (target->exists()) return DosError::kAccessDenied;
  if (!target->parent_exists()) return DosError::kPathNotFound;
  if (::mkdir(target->Host().c_str(), 0777) != 0) return ErrnoError();
  impl_->Changed(target->HostParent());
  return DosError::kNone;
}

Result<File> Dos::Open(std::string_view path) {
  Result<Resolved> target = WritableFile(*impl_, path);
  if (!target) return target.error();
  return OpenHost(target->Host(), O_RDWR);
}

Result<File> Dos::Create(std::string_view path) {
  DosPath parsed = ParseDosPath(path);
  if (!NamesFile(parsed)) return DosError::kPathNotFound;
  Result<Resolved> target = impl_->Resolve(std::move(parsed));
  if (!target) return target.error();
  if (target->exists()) {
    if (!IsWritableFile(target->status)) return DosError::kAccessDenied;
    return OpenHost(target->Host(), O_RDWR | O_TRUNC);
  }
  if (!target->parent_exists()) return DosError::kPathNotFound;
  Result<File> file = OpenHost(target->Host(), O_RDWR | O_CREAT | O_TRUNC);
  impl_->Changed(target->HostParent());
  return file;
}

DosError Dos::Delete(std::string_view path) {
  Result<Resolved> target = WritableFile(*impl_, path);
  if (!target) return target.error();
  if (::unlink(target->Host().c_str()) != 0) return ErrnoError();
  impl_->Changed(target->HostParent());
  return DosError::kNone;
}

DosError Dos::ClearReadOnly(std::string_view path) {
  Result<Resolved> target = impl_->Resolve(path);
  if (!target) return target.error();
  if (!target->exists()) return target->Missing();
  mode_t mode = (target->status.st_mode & 07777) | S_IWUSR;
  if (::chmod(target->Host().c_str(), mode) != 0) return ErrnoError();
  return DosError::kNone;
}

Result<std::vector<DirEntry>> Dos::Find(std::string_view pattern, std::uint8_t attributes) {
  DosPath parsed = ParseDosPath(pattern);
  if (parsed.components.empty()) return std::vector<DirEntry>{};
  std::string name_pattern = std::move(parsed.components.back());
  parsed.components.pop_back();
  Result<OpenDir> dir = impl_->OpenDirectory(std::move(parsed));
  if (!dir) return dir.error();
  const std::string& host_dir = dir->host();
  Result<std::shared_ptr<const DirListing>> listing = impl_->cache.Reread(*dir);
  if (!listing) return listing.error();
  const DirListing& entries = **listing;

  std::vector<DirEntry> found;
  for (std::size_t i = 0; i < entries.host_names.size(); ++i) {
    const std::string& host_name = entries.host_names[i];
    if (!MatchesWildcard(name_pattern, entries.dos_names[i])) continue;
    struct stat status;
    std::string host_path = host_dir == "/" ? "/" + host_name : host_dir + "/" + host_name;
    if (::stat(host_path.c_str(), &status) != 0) continue;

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

    found.push_back({entries.dos_names[i], entry_attributes,
                     S_ISREG(status.st_mode) ? static_cast<std::uint64_t>(status.st_size) : 0});
  }
  std::sort(found.begin(), found.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return found;
}

Result<std::string> Dos::HostPath(std::string_view path) {
  Result<Resolved> target = impl_->Resolve(path);
  if (!target) return target.error();
  return target->Host();
}

ChildExit Dos::Exec(std::string_view program, std::string_view tail, ProcessRunner& runner) {
  Result<Resolved> target = impl_->Resolve(program);
  if (!target || !target->exists() || !S_ISREG(target->status.st_mode)) return {};
  return runner.Run(target->Host(), SplitWords(tail), impl_->Here().Host());
}

Result<DirectoryLock> Dos::LockDirectory(std::string_view path) {
  Result<Resolved> target = impl_->Resolve(path);
  if (!target) return target.error();
  if (!target->is_directory()) return DosError::kPathNotFound;
  int fd = ::open(target->Host().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return ErrnoError();
  DirectoryLock lock(fd);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    return errno == EWOULDBLOCK ? DosError::kAccessDenied : ErrnoError();
  }
  return lock;
}

}  // namespace dos
