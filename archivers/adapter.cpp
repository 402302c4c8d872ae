#include "archivers/adapter.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "archivers/quiet_runner.h"
#include "archivers/staging_dir.h"
#include "common/ascii_case.h"
#include "dos/dos.h"
#include "dos/start_here.h"

namespace archivers {
namespace {
namespace fs = std::filesystem;

std::string Usage(const Adapter& adapter) {
  std::string usage = "usage: " + std::string(adapter.name);
  if (!adapter.verb.empty()) usage += " " + std::string(adapter.verb);
  usage += " <archive>";
  if (adapter.names_target) usage += " <target directory>";
  return usage;
}

std::optional<std::vector<std::uint8_t>> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) return std::nullopt;
  return bytes;
}

// Entry names come from the archive; the message must stay one line.
std::string Printable(std::string name) {
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 32) c = '?';
  return name;
}

struct HostPaths {
  std::string archive;
  std::string target;
};

// The DOS paths of the tail on the host; the problem, or "".
std::string FindPaths(const Adapter& adapter, const std::vector<std::string>& words,
                      HostPaths& paths) {
  const std::size_t first = adapter.verb.empty() ? 0 : 1;
  if (words.size() != first + 1 + (adapter.names_target ? 1 : 0) ||
      (first == 1 && !common::SameLetters(words[0], adapter.verb)))
    return Usage(adapter);
  const std::string& archive = words[first];

  dos::StartedHere started = dos::StartHere();
  if (!started.dos) return started.problem;

  std::error_code error;
  const auto archive_host = started.dos->HostPath(archive);
  if (!archive_host) return archive + ": " + std::string(dos::Meaning(archive_host.error()));
  if (!fs::is_regular_file(*archive_host, error)) return archive + ": archive not found";
  // Debian's archivers read wildcards in the archive's name; DOS names never hold them.
  if (archive_host->find_first_of("*?[") != std::string::npos)
    return archive + ": a name with wildcard characters is not unpacked";
  paths.archive = *archive_host;

  // LHARC.EXE unpacks where it was started.
  paths.target = fs::current_path(error).string();
  if (error) return "cannot find the current directory: " + error.message();
  if (adapter.names_target) {
    const auto host = started.dos->HostPath(words.back());
    if (!host) return words.back() + ": " + std::string(dos::Meaning(host.error()));
    paths.target = *host;
    if (!fs::is_directory(paths.target, error)) return words.back() + ": directory not found";
  }
  return {};
}

// Reads the archive's own headers: damaged, unsafe or empty archives are refused whole.
std::string CheckArchive(const Adapter& adapter, const std::string& archive,
                         const std::string& archive_host) {
  const auto bytes = ReadWhole(archive_host);
  if (!bytes) return archive + ": cannot read the archive";
  const Listing listing = adapter.list(*bytes);
  if (!listing.problem.empty()) return archive + ": " + listing.problem;
  bool holds_file = false;
  for (const ArchiveEntry& entry : listing.entries) {
    const std::string reason = UnsafeReason(entry);
    if (!reason.empty())
      return archive + ": refused, entry \"" + Printable(entry.name) + "\" " + reason;
    holds_file = holds_file || entry.kind == EntryKind::kFile;
  }
  if (!holds_file) return archive + ": the archive holds no file";
  return {};
}

// Runs the tool into a staging directory inside the target and moves its ordinary files out.
std::string UnpackFlat(const Adapter& adapter, const std::string& archive, const std::string& tool,
                       const HostPaths& paths) {
  std::string problem;
  auto staging = StagingDir::Make(paths.target, problem);
  if (!staging) return problem;
  QuietProcessRunner runner(EnvironmentWithout(adapter.option_variables));
  const dos::ChildExit exit =
      runner.Run(tool, adapter.arguments(paths.archive, staging->path()), staging->path());
  if (!exit.started) return "cannot start " + tool;
  if (exit.exit_code != 0)
    return archive + ": " + std::string(adapter.tool) + " could not unpack it (exit code " +
           std::to_string(exit.exit_code) + ")";

  const StagedFiles staged = CollectStaged(staging->path());
  if (!staged.problem.empty()) return staged.problem;
  if (!staged.refused.empty())
    return archive + ": refused, \"" + Printable(staged.refused.front()) + "\" is no ordinary file";
  if (staged.files.empty()) return archive + ": the archive holds no file";
  problem = MoveFlat(staged.files, paths.target);
  if (!problem.empty()) return problem;
  return staging->Remove();
}

// One run; returns the problem, or "" when the archive was unpacked.
std::string Unpack(const Adapter& adapter, const std::vector<std::string>& words) {
  HostPaths paths;
  std::string problem = FindPaths(adapter, words, paths);
  if (!problem.empty()) return problem;
  const std::string& archive = words[adapter.verb.empty() ? 0 : 1];

  const char* path_value = std::getenv("PATH");
  const auto tool = FindOnPath(adapter.tool, path_value ? path_value : "/usr/bin:/bin");
  if (!tool)
    return "cannot find " + std::string(adapter.tool) + " on PATH (Debian package " +
           std::string(adapter.tool_package) + ")";

  problem = CheckArchive(adapter, archive, paths.archive);
  if (!problem.empty()) return problem;
  return UnpackFlat(adapter, archive, *tool, paths);
}

}  // namespace

int RunAdapter(const Adapter& adapter, int argc, const char* const* argv) {
  const std::string problem = Unpack(adapter, dos::CommandWords(argc, argv));
  if (problem.empty()) return 0;
  std::cerr << adapter.name << ": " << problem << '\n';
  return 1;
}

}  // namespace archivers
