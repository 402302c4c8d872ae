#include "dos/command_words.h"
#include "archivers/adapter.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>

#include "host/file_rules.h"
#include "host/file_tree.h"
#include "host/mapped_file.h"
#include "host/process.h"
#include "host/serving.h"
#include "host/time_zone.h"
#include "archivers/over_limit.h"
#include "archivers/staging_dir.h"
#include "common/ascii_case.h"
#include "dos/dos.h"
#include "settings/settings.h"
#include "settings/start_here.h"

namespace archivers {
namespace {

std::string Usage(const Adapter& adapter) {
  std::string usage = "usage: ";
  usage += adapter.name;
  if (!adapter.verb.empty()) usage.append(" ").append(adapter.verb);
  usage += " <archive>";
  if (adapter.names_target) usage += " <target directory>";
  return usage;
}

struct HostPaths {
  std::string archive;
  std::string target;
};

// The DOS layer where the process works, and that folder on the host: what every command
// line of a run resolves its DOS paths in, started again only when the folder changes.
struct Here {
  std::unique_ptr<dos::Dos> dos{};
  std::string host_cwd{};  // as the host names it; empty until started
  // The last target directory's DOS path and its host path: the same for a whole run.
  std::string target{};
  std::string target_host{};

  common::Problem Start(const settings::Settings& environment) {
    if (dos) return std::nullopt;
    settings::StartedHere started = settings::StartHere(environment);
    if (!started) return started.problem();
    int err = 0;
    host_cwd = host::CurrentDirectory(err);
    if (err != 0) return "cannot find the current directory: " + std::string(std::strerror(err));
    dos = std::move(*started);
    return std::nullopt;
  }
};

// The DOS paths of the tail on the host.
common::Problem FindPaths(const Adapter& adapter, const std::vector<std::string>& words,
                          const settings::Settings& environment, Here& here, HostPaths& paths) {
  const std::size_t first = adapter.verb.empty() ? 0 : 1;
  if (words.size() != first + 1 + (adapter.names_target ? 1 : 0) ||
      (first == 1 && !common::SameLetters(words[0], adapter.verb)))
    return Usage(adapter);
  const std::string& archive = words[first];

  if (common::Problem problem = here.Start(environment)) return problem;

  int err = 0;
  const auto archive_host = here.dos->HostPath(archive);
  if (!archive_host) return archive + ": " + std::string(dos::Meaning(archive_host.error()));
  if (!host::IsRegularFile(*archive_host, err)) return archive + ": archive not found";
  // Debian's archivers read wildcards in the archive's name; DOS names never hold them.
  if (archive_host->find_first_of("*?[") != std::string::npos)
    return archive + ": a name with wildcard characters is not unpacked";
  paths.archive = *archive_host;

  // LHARC.EXE unpacks where it was started.
  paths.target = here.host_cwd;
  if (adapter.names_target && words.back() == here.target) {
    paths.target = here.target_host;
  } else if (adapter.names_target) {
    const auto host = here.dos->HostPath(words.back());
    if (!host) return words.back() + ": " + std::string(dos::Meaning(host.error()));
    paths.target = *host;
    if (!host::IsDirectory(paths.target, err)) return words.back() + ": directory not found";
    here.target = words.back();
    here.target_host = paths.target;
  }
  return {};
}

// Reads the archive's own headers: damaged, unsafe, empty archives and those over a limit
// are refused whole, before anything is written.
common::Problem CheckArchive(const Adapter& adapter, const std::string& archive,
                             std::span<const std::uint8_t> archive_bytes,
                             const settings::ArchiveLimits& limits) {
  const Listing listing = adapter.list(archive_bytes);
  if (listing.problem) return archive + ": " + *listing.problem;
  if (listing.entries.size() > limits.max_entries)
    return OverLimit(archive, Limit::kEntries, limits);
  bool holds_file = false;
  std::uint64_t bytes = 0;
  for (const ArchiveEntry& entry : listing.entries) {
    if (const common::Problem reason = UnsafeReason(entry))
      return archive + ": refused, entry \"" + Printable(entry.name) + "\" " + *reason;
    if (adapter.refuses_dot_names && entry.kind == EntryKind::kFile &&
        !IsVisibleName(BareName(entry.name)))
      return archive + ": refused, entry \"" + Printable(entry.name) +
             "\" has a name starting with a dot, which arj cannot unpack";
    holds_file = holds_file || entry.kind == EntryKind::kFile;
    bytes += entry.size;
    if (entry.size > limits.max_bytes || bytes > limits.max_bytes)
      return OverLimit(archive, Limit::kBytes, limits);
  }
  if (!holds_file) return archive + ": the archive holds no file";
  return {};
}

// What the archives of one run share: the limits, the staging directory, made once for a
// target and emptied after every archive, and where Debian's arj is, looked up once, and what
// it is given to start with.
struct Session {
  bool serving = false;  // else the run is one archive, and the staging directory goes with it
  // From the settings of a start of its own; from the command line for a run it serves.
  settings::ArchiveLimits limits{};
  common::Problem limits_problem{};  // they are not valid: every archive is refused with it
  std::vector<std::string> arj_environment{};
  std::optional<StagingDir> staging{};
  std::string staging_parent{};
  host::UniqueFd target{};  // staging_parent, open
  std::optional<std::optional<std::string>> arj{};

  // The staging directory inside target, empty.
  common::Problem Stage(const std::string& target) {
    if (staging && staging_parent == target) return std::nullopt;
    staging.reset();
    RemoveStaleStaging(target);
    auto made = StagingDir::Make(target);
    if (!made) return made.problem();
    host::UniqueFd opened = host::OpenDirectory(target);
    if (!opened.valid()) return "cannot open " + target + ": " + std::strerror(errno);
    staging.emplace(std::move(*made));
    staging_parent = target;
    this->target = std::move(opened);
    return std::nullopt;
  }

  // After an archive: the directory empty again, or gone with a run of one archive. One
  // known to be empty already is not read again.
  common::Problem Clear(bool left_empty) {
    common::Problem problem = !serving ? staging->Remove() : left_empty ? std::nullopt : staging->Empty();
    if (!serving || problem) staging.reset();
    return problem;
  }

  const std::optional<std::string>& Arj(const std::string& search_path) {
    if (!arj) arj = host::FindOnPath("arj", search_path);
    return *arj;
  }

  // From here on the adapter and the arj it starts may write only inside the target, where
  // the staging folder is made, and read only the archive and what a program loads; an
  // archive that would lead anywhere else is stopped by the kernel. An unpacker serving a
  // run is confined at its first archive, for them all: it may read any file, since each
  // archive of the run may be in another folder, and still write only inside its target.
  // Without Landlock, as before.
  common::Problem Confine(const HostPaths& paths, const std::optional<std::string>& tool) {
    if (confined_to) {
      if (*confined_to == paths.target) return std::nullopt;
      return "cannot unpack into " + paths.target + ": this unpacker may write only inside " + *confined_to;
    }
    host::FileRules rules;
    // The local time zone dates what is unpacked; arj looks for the archive in its folder.
    rules.read = serving ? std::vector<std::string>{"/"} : std::vector<std::string>{paths.archive, "/etc/localtime"};
    if (!serving) rules.list = {paths.archive.substr(0, paths.archive.find_last_of('/') + 1)};
    rules.run = host::LoaderFiles();
    if (tool)
      for (const std::string& file : host::ProgramFiles(*tool)) rules.run.push_back(file);
    // The archiver's standard input is /dev/null.
    rules.write = {paths.target, "/dev/null"};
    int err = 0;
    std::string step;
    if (host::ConfineFiles(rules, err, step) == host::Confinement::kFailed)
      return "cannot confine the unpacking to its folder (" + step + ": " + std::strerror(err) + ")";
    confined_to = paths.target;
    return std::nullopt;
  }

  std::optional<std::string> confined_to{};  // the target the rules let it write in
  Here here{};
};

// Unpacks into the staging directory inside the target and moves its ordinary files out.
common::Problem UnpackFlat(const Adapter& adapter, UnpackJob job, const std::string& target,
                           Session& session) {
  if (common::Problem problem = session.Stage(target)) return problem;
  job.staging = session.staging->path();
  job.staging_fd = session.staging->fd();
  std::vector<StagedFile> files;
  common::Problem problem = adapter.unpack(job, files);
  if (!problem && files.empty()) problem = job.archive + ": the archive holds no file";
  const bool by_arj = adapter.unpack == UnpackArj;
  if (!problem) problem = MoveFlat(files, target, session.target.get(), by_arj);
  // libarchive's files are written under numbers and every one is moved out; what arj
  // writes may hold more.
  common::Problem cleared = session.Clear(!problem && !by_arj);
  return problem ? problem : cleared;
}

// One run; nothing when the archive was unpacked.
common::Problem Unpack(const Adapter& adapter, const std::vector<std::string>& words,
                       const settings::Settings& environment, Session& session) {
  HostPaths paths;
  if (common::Problem problem = FindPaths(adapter, words, environment, session.here, paths))
    return problem;
  const std::string& archive = words[adapter.verb.empty() ? 0 : 1];
  if (session.limits_problem) return session.limits_problem;
  UnpackJob job;
  job.archive = archive;
  job.archive_host = paths.archive;
  job.limits = session.limits;
  if (adapter.unpack == UnpackArj) {
    job.arj = session.Arj(environment.path);
    job.arj_environment = session.arj_environment;
  }
  // An unpacker serving a run is handed archives of every kind after its first.
  if (common::Problem problem =
          session.Confine(paths, session.serving ? session.Arj(environment.path) : job.arj))
    return problem;
  // Opened once: its headers are checked and its entries unpacked from the one mapping.
  int err = 0;
  const auto mapped = host::MappedFile::Open(paths.archive, err);
  if (!mapped) return archive + ": cannot read the archive (" + std::strerror(err) + ")";
  job.bytes = mapped->bytes();
  if (common::Problem problem = CheckArchive(adapter, archive, job.bytes, session.limits))
    return problem;
  return UnpackFlat(adapter, std::move(job), paths.target, session);
}

constexpr char kUsage[] = "usage: this program is started as PKUNZIP.EXE, ARJ.EXE or LHARC.EXE\n";

// What a start of its own for the command line would come to: the adapter that argv[0] names
// unpacks, any other name is a usage error.
host::ChildExit RunOnce(int argc, const char* const* argv, const settings::Settings& environment,
                        Session& session) {
  host::ChildExit exit;
  exit.started = true;
  const Adapter* adapter = argc > 0 ? AdapterNamed(argv[0]) : nullptr;
  if (!adapter) {
    exit.exit_code = 1;
    exit.output = kUsage;
    return exit;
  }
  const common::Problem problem = Unpack(*adapter, dos::CommandWords(argc, argv), environment, session);
  if (!problem) return exit;
  exit.exit_code = 1;
  exit.output = std::string(adapter->name) + ": " + *problem + "\n";
  return exit;
}

// One command line after another from the channel, each in the directory it names, as a
// start of its own there would run it; the staging directory goes at the end.
int Serve(std::string_view program, const settings::Settings& environment, Session& session) {
  std::optional<host::RequestChannel> channel = host::RequestChannel::FromStdin();
  if (!channel) {
    std::cerr << BareName(std::string(program)) << ": " << host::kServeOption
              << " needs the socket that tunelore gives it\n";
    return 1;
  }
  host::KeepLocalTimeZone();
  std::string cwd;  // where the last command line ran
  while (const std::optional<host::ServedRequest> request = channel->Next()) {
    host::ChildExit exit;
    int err = 0;
    if (request->cwd != cwd) {
      err = host::ChangeDirectory(request->cwd);
      session.here = {};
      cwd = err == 0 ? request->cwd : std::string();
    }
    if (err != 0) {
      exit.start_errno = err;
    } else {
      std::vector<const char*> argv;
      for (const std::string& word : request->argv) argv.push_back(word.c_str());
      exit = RunOnce(static_cast<int>(argv.size()), argv.data(), environment, session);
    }
    if (!channel->Answer(exit)) break;
  }
  return 0;
}

}  // namespace

std::string BareName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Printable(std::string name) {
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 32) c = '?';
  return name;
}

int RunAdapterNamed(int argc, const char* const* argv, const char* const* envp) {
  const settings::Settings environment = settings::Read(envp);
  const bool serving = argc >= 2 && std::string_view(argv[1]) == host::kServeOption;
  // A run's unpacker is told the limits on its command line, after the option, never by the
  // environment it inherits; a start of its own takes them from its settings.
  const settings::Settings limits = serving ? settings::Read(argv + 2) : environment;
  Session session{.serving = serving,
                  .limits = limits.archive_limits,
                  .limits_problem = limits.ProblemOf({settings::kArchiveMaxBytes, settings::kArchiveMaxEntries}),
                  .arj_environment = host::EnvironmentOf(envp, {"ARJ_SW"})};
  if (serving) return Serve(argv[0], environment, session);
  const host::ChildExit exit = RunOnce(argc, argv, environment, session);
  std::cerr << exit.output;
  return exit.exit_code;
}

}  // namespace archivers
