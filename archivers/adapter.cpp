#include "dos/command_words.h"
#include "archivers/adapter.h"

#include <cstring>
#include <iostream>
#include <optional>

#include "host/file_rules.h"
#include "host/file_tree.h"
#include "host/mapped_file.h"
#include "host/process.h"
#include "archivers/staging_dir.h"
#include "common/ascii_case.h"
#include "dos/dos.h"
#include "dos/start_here.h"
#include "settings/settings.h"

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

// The DOS paths of the tail on the host.
common::Problem FindPaths(const Adapter& adapter, const std::vector<std::string>& words,
                      const std::string& drive_map, HostPaths& paths) {
  const std::size_t first = adapter.verb.empty() ? 0 : 1;
  if (words.size() != first + 1 + (adapter.names_target ? 1 : 0) ||
      (first == 1 && !common::SameLetters(words[0], adapter.verb)))
    return Usage(adapter);
  const std::string& archive = words[first];

  dos::StartedHere started = dos::StartHere(drive_map);
  if (!started) return started.problem();

  int err = 0;
  const auto archive_host = (*started)->HostPath(archive);
  if (!archive_host) return archive + ": " + std::string(dos::Meaning(archive_host.error()));
  if (!host::IsRegularFile(*archive_host, err)) return archive + ": archive not found";
  // Debian's archivers read wildcards in the archive's name; DOS names never hold them.
  if (archive_host->find_first_of("*?[") != std::string::npos)
    return archive + ": a name with wildcard characters is not unpacked";
  paths.archive = *archive_host;

  // LHARC.EXE unpacks where it was started.
  paths.target = host::CurrentDirectory(err);
  if (err != 0) return "cannot find the current directory: " + std::string(std::strerror(err));
  if (adapter.names_target) {
    const auto host = (*started)->HostPath(words.back());
    if (!host) return words.back() + ": " + std::string(dos::Meaning(host.error()));
    paths.target = *host;
    if (!host::IsDirectory(paths.target, err)) return words.back() + ": directory not found";
  }
  return {};
}

// Reads the archive's own headers: damaged, unsafe, empty archives and those over a limit
// are refused whole, before anything is written.
common::Problem CheckArchive(const Adapter& adapter, const std::string& archive,
                         const std::string& archive_host, const settings::ArchiveLimits& limits) {
  int err = 0;
  const auto mapped = host::MappedFile::Open(archive_host, err);
  if (!mapped) return archive + ": cannot read the archive (" + std::strerror(err) + ")";
  const Listing listing = adapter.list(mapped->bytes());
  if (listing.problem) return archive + ": " + *listing.problem;
  if (listing.entries.size() > limits.max_entries)
    return archive + ": refused, it holds more than " + std::to_string(limits.max_entries) +
           " entries";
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
      return archive + ": refused, it unpacks to more than " + std::to_string(limits.max_bytes) +
             " bytes";
  }
  if (!holds_file) return archive + ": the archive holds no file";
  return {};
}

// Unpacks into a staging directory inside the target and moves its ordinary files out.
common::Problem UnpackFlat(const Adapter& adapter, UnpackJob job, const std::string& target) {
  RemoveStaleStaging(target);
  auto staging = StagingDir::Make(target);
  if (!staging) return staging.problem();
  job.staging = staging->path();
  std::vector<StagedFile> files;
  if (common::Problem problem = adapter.unpack(job, files)) return problem;
  if (files.empty()) return job.archive + ": the archive holds no file";
  if (common::Problem problem = MoveFlat(files, target, adapter.unpack == UnpackArj)) return problem;
  return staging->Remove();
}

// From here on the adapter and the archiver it starts may write only inside the target, where
// the staging folder is made, and read only the archive and what a program loads; an archive
// that would lead anywhere else is stopped by the kernel. Without Landlock, as before.
common::Problem Confine(const HostPaths& paths, const std::string& tool) {
  host::FileRules rules;
  // The local time zone dates what is unpacked; arj looks for the archive in its folder.
  rules.read = {paths.archive, "/etc/localtime"};
  rules.list = {paths.archive.substr(0, paths.archive.find_last_of('/') + 1)};
  rules.run = host::LoaderFiles();
  if (!tool.empty())
    for (const std::string& file : host::ProgramFiles(tool)) rules.run.push_back(file);
  // The archiver's standard input is /dev/null.
  rules.write = {paths.target, "/dev/null"};
  int err = 0;
  std::string step;
  if (host::ConfineFiles(rules, err, step) == host::Confinement::kFailed)
    return "cannot confine the unpacking to its folder (" + step + ": " + std::strerror(err) + ")";
  return std::nullopt;
}

// One run; nothing when the archive was unpacked.
common::Problem Unpack(const Adapter& adapter, const std::vector<std::string>& words,
                       const settings::Settings& environment) {
  HostPaths paths;
  if (common::Problem problem = FindPaths(adapter, words, environment.drives, paths)) return problem;
  const std::string& archive = words[adapter.verb.empty() ? 0 : 1];
  if (auto limit_problem = environment.ProblemOf({settings::kArchiveMaxBytes, settings::kArchiveMaxEntries}))
    return *limit_problem;
  std::string tool;
  if (!adapter.tool.empty()) {
    const std::optional<std::string> found = host::FindOnPath(adapter.tool, environment.path);
    if (!found) return "cannot find " + std::string(adapter.tool) + " on PATH (Debian package arj)";
    tool = *found;
  }
  if (common::Problem problem = Confine(paths, tool)) return problem;
  if (common::Problem problem = CheckArchive(adapter, archive, paths.archive, environment.archive_limits))
    return problem;
  return UnpackFlat(adapter, {archive, paths.archive, {}, environment.archive_limits, tool}, paths.target);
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

int RunAdapter(const Adapter& adapter, int argc, const char* const* argv, const char* const* envp) {
  const common::Problem problem = Unpack(adapter, dos::CommandWords(argc, argv), settings::Read(envp));
  if (!problem) return 0;
  std::cerr << adapter.name << ": " << *problem << '\n';
  return 1;
}

int RunAdapterNamed(int argc, const char* const* argv, const char* const* envp) {
  const Adapter* adapter = argc > 0 ? AdapterNamed(argv[0]) : nullptr;
  if (adapter) return RunAdapter(*adapter, argc, argv, envp);
  std::cerr << "usage: this program is started as PKUNZIP.EXE, ARJ.EXE or LHARC.EXE\n";
  return 1;
}

}  // namespace archivers
