#include "host/file_rules.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "host/unique_fd.h"

namespace host {
namespace {

// The kernel's interface (linux/landlock.h), spelt out here: the headers of an older host lack
// the accesses that later versions added, and the kernel's numbers never change.
constexpr std::uint64_t kExecute = 1 << 0;
constexpr std::uint64_t kWriteFile = 1 << 1;
constexpr std::uint64_t kReadFile = 1 << 2;
constexpr std::uint64_t kReadDir = 1 << 3;
constexpr std::uint64_t kRemoveDir = 1 << 4;
constexpr std::uint64_t kRemoveFile = 1 << 5;
constexpr std::uint64_t kMakeChar = 1 << 6;
constexpr std::uint64_t kMakeDir = 1 << 7;
constexpr std::uint64_t kMakeReg = 1 << 8;
constexpr std::uint64_t kMakeSock = 1 << 9;
constexpr std::uint64_t kMakeFifo = 1 << 10;
constexpr std::uint64_t kMakeBlock = 1 << 11;
constexpr std::uint64_t kMakeSym = 1 << 12;
constexpr std::uint64_t kRefer = 1 << 13;     // version 2
constexpr std::uint64_t kTruncate = 1 << 14;  // version 3
constexpr std::uint64_t kIoctlDev = 1 << 15;  // version 5
constexpr std::uint64_t kBindTcp = 1 << 0;     // version 4
constexpr std::uint64_t kConnectTcp = 1 << 1;  // version 4
constexpr unsigned kCreateRulesetVersion = 1 << 0;
constexpr int kRulePathBeneath = 1;

struct RulesetAttr {
  std::uint64_t handled_access_fs;
  std::uint64_t handled_access_net;  // version 4
};

struct __attribute__((packed)) PathBeneathAttr {
  std::uint64_t allowed_access;
  std::int32_t parent_fd;
};

// The C library has no wrappers for these calls.
int LandlockVersion() {
  const long version = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, kCreateRulesetVersion);
  return version < 0 ? 0 : static_cast<int>(version);
}

// What a rule on a file (not a folder) may allow.
constexpr std::uint64_t kFileAccess = kExecute | kWriteFile | kReadFile | kTruncate | kIoctlDev;
constexpr std::uint64_t kRead = kReadFile | kReadDir;
constexpr std::uint64_t kRun = kRead | kExecute;
constexpr std::uint64_t kWrite =
    kRead | kWriteFile | kRemoveDir | kRemoveFile | kMakeDir | kMakeReg | kRefer | kTruncate;

// Every access of the kernel's version, so that none stays open by being unnamed.
std::uint64_t Handled(int version) {
  std::uint64_t handled = kExecute | kWriteFile | kReadFile | kReadDir | kRemoveDir | kRemoveFile | kMakeChar |
                          kMakeDir | kMakeReg | kMakeSock | kMakeFifo | kMakeBlock | kMakeSym;
  if (version >= 2) handled |= kRefer;
  if (version >= 3) handled |= kTruncate;
  if (version >= 5) handled |= kIoctlDev;
  return handled;
}

// Says which step failed, and keeps its errno.
bool Failed(int& err, std::string& step, const char* what, const std::string& path = {}) {
  err = errno;
  step = std::string(what) + (path.empty() ? "" : " " + path);
  return false;
}

// Allows access below path (on path alone where it is no folder); a missing path is left out.
bool Allow(int ruleset, const std::string& path, std::uint64_t access, std::uint64_t handled, int& err,
           std::string& step) {
  UniqueFd fd(::open(path.c_str(), O_PATH | O_CLOEXEC));
  if (!fd.valid()) return errno == ENOENT || Failed(err, step, "opening", path);
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return Failed(err, step, "reading the status of", path);
  PathBeneathAttr rule{};
  rule.allowed_access = access & handled & (S_ISDIR(status.st_mode) ? ~std::uint64_t{0} : kFileAccess);
  rule.parent_fd = fd.get();
  if (::syscall(SYS_landlock_add_rule, ruleset, kRulePathBeneath, &rule, 0) != 0)
    return Failed(err, step, "adding a rule for", path);
  return true;
}

}  // namespace

bool FileRulesOffered() { return LandlockVersion() > 0; }

Confinement ConfineFiles(const FileRules& rules, int& err, std::string& step) {
  const int version = LandlockVersion();
  if (version <= 0) return Confinement::kNotOffered;
  RulesetAttr attributes{};
  attributes.handled_access_fs = Handled(version);
  if (version >= 4) attributes.handled_access_net = kBindTcp | kConnectTcp;
  // The size of the attributes the kernel's version knows: an older one refuses larger.
  const std::size_t size = version >= 4 ? sizeof attributes : sizeof attributes.handled_access_fs;
  UniqueFd ruleset(static_cast<int>(::syscall(SYS_landlock_create_ruleset, &attributes, size, 0)));
  if (!ruleset.valid()) {
    Failed(err, step, "making the rules");
    return Confinement::kFailed;
  }
  for (const auto& [paths, access] :
       {std::pair{&rules.read, kRead}, {&rules.list, kReadDir}, {&rules.run, kRun}, {&rules.write, kWrite}})
    for (const std::string& path : *paths)
      if (!Allow(ruleset.get(), path, access, attributes.handled_access_fs, err, step)) return Confinement::kFailed;
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    Failed(err, step, "giving up new privileges");
    return Confinement::kFailed;
  }
  if (::syscall(SYS_landlock_restrict_self, ruleset.get(), 0) != 0) {
    Failed(err, step, "confining the process");
    return Confinement::kFailed;
  }
  return Confinement::kConfined;
}

std::vector<std::string> ProgramFiles(const std::string& program) {
  std::vector<std::string> files{program};
  UniqueFd fd(::open(program.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return files;
  char head[256];
  const ssize_t n = ::read(fd.get(), head, sizeof head);
  if (n < 3 || head[0] != '#' || head[1] != '!') return files;
  const std::string line(head + 2, static_cast<std::size_t>(n - 2));
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return files;
  // The programs a script starts lie beside its shell.
  const std::string interpreter = line.substr(start, line.find_first_of(" \t\n", start) - start);
  files.push_back(interpreter.substr(0, interpreter.find_last_of('/') + 1));
  return files;
}

std::vector<std::string> LoaderFiles() {
#ifdef TUNELORE_SANITIZED
  return {"/etc/ld.so.cache", "/lib", "/lib64", "/usr/lib", "/usr/lib64", "/proc"};
#else
  return {"/etc/ld.so.cache", "/lib", "/lib64", "/usr/lib", "/usr/lib64"};
#endif
}

}  // namespace host
