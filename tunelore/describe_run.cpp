/*
 * Turns the words of a command line into module descriptions on one stream and complaints on
 * another. RunDescribe settles the command line, the rules, the archive limits and the current
 * directory first, and a failure there returns before any file is looked at. One Describer then
 * serves the whole run, fed either with each word in turn or, through WriteFilesBbs, with the
 * files of one folder. A file that fails does not stop those after it: the exit code only rises,
 * by std::max. The scratch folder goes last, once no Describe call can follow.
 */
#include "tunelore/describe_run.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "dos/dos.h"
#include "host/clock.h"
#include "host/process.h"
#include "host/serving.h"
#include "host/file_tree.h"
#include "modules/module_formats.h"
#include "tunelore/describe.h"
#include "tunelore/files_bbs.h"
#include "tunelore/module_rules.h"
#include "tunelore/own_adapters.h"
#include "tunelore/program.h"
#include "tunelore/served_unpacker.h"

namespace tunelore {
namespace {

void WriteLines(std::ostream& out, const renegade::TextLines& lines) {
  for (const auto& line : lines) out << line.view() << '\n';
}

// Every file of the folder that is a module or an archive holding one, by name; the highest
// exit code of the others that could not be looked at.
int WriteFilesBbs(Describer& describer, const std::string& folder, DescriptionForm form, std::ostream& out,
                  std::ostream& err) {
  int err_number = 0;
  std::vector<host::TreeEntry> entries = host::ReadDirectory(folder, err_number);
  if (err_number != 0) {
    err << "tunelore: " << folder << " cannot be read: " << std::strerror(err_number) << '\n';
    return DescribedCode(Described::kUnreadable);
  }
  // Sorted so that the output does not depend on the order in which the file system lists the
  // folder.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  int code = 0;
  for (const host::TreeEntry& entry : entries) {
    if (entry.type != host::EntryType::kFile) continue;
    const Description description = describer.Describe(entry.path);
    switch (description.outcome) {
      // Passed over without a word or an effect on the code, as a folder may hold other files too;
      // RunDescribe does report these outcomes for a file named on the command line.
      case Described::kNotModule:
      case Described::kNoModule:
        continue;
      case Described::kArchiveFailed:
      case Described::kUnreadable:
        err << "tunelore: " << description.problem << ".\n";
        code = std::max(code, DescribedCode(description.outcome));
        continue;
      case Described::kDescribed:
        break;
    }
    // Asked only after Describe, so that a long name is complained about only when its file would
    // have had an entry: LONGMODULE.MOD, 14 characters, is left out and counts as kUnreadable.
    if (!FitsFilesBbs(entry.name)) {
      err << "tunelore: " << entry.path
          << " is left out: FILES.BBS takes names of at most 12 characters without blanks.\n";
      code = std::max(code, DescribedCode(Described::kUnreadable));
      continue;
    }
    out << FilesBbsEntry(entry.name, DescriptionLines(description.summary, form));
  }
  return code;
}

}  // namespace

int RunDescribe(const RunOptions& options, const std::vector<std::string>& words, const settings::Settings& from_environment,
                const char* const* envp, std::ostream& out, std::ostream& err) {
  if (options.all_areas || (options.files_bbs ? words.size() != 1 : words.empty())) {
    err << RefusedCommandLineText(options.files_bbs ? "--files-bbs takes one folder" : "--describe takes the files to describe");
    return kCommandLineCode;
  }
  // The deleter does nothing because ModRules() lends its object; the shared pointer lets
  // --all-formats put rules with an owner in its place below.
  std::shared_ptr<const ModuleRules> rules(&ModRules(), [](const ModuleRules*) {});
  if (options.all_formats) {
    if (const std::optional<std::string> problem = modules::ModuleLibraryProblem()) {
      err << "tunelore: --all-formats needs the module library: " << *problem << ".\n";
      return kOrderlyStopCode;
    }
    common::OrProblem<std::shared_ptr<const ModuleRules>> chosen = AllFormatRulesFor(from_environment);
    if (!chosen) {
      err << "tunelore: " << chosen.problem() << ".\n";
      return kOrderlyStopCode;
    }
    rules = *chosen;
  }
  // The unpacker keeps to these; a wrong one is said once here, not for every archive.
  if (const std::optional<std::string> problem = from_environment.ProblemOf(
          {settings::kArchiveMaxBytes, settings::kArchiveMaxEntries, settings::kArchiveSeconds})) {
    err << "tunelore: " << *problem << ".\n";
    return kOrderlyStopCode;
  }
  int cwd_error = 0;
  const std::string cwd = host::CurrentDirectory(cwd_error);
  // A failed lookup of the current directory becomes a failed Result, so one check handles both it
  // and a failed start.
  auto dos = cwd_error == 0 ? dos::Dos::Start(dos::DriveMap::Default(), cwd) : dos::Result<std::unique_ptr<dos::Dos>>(dos::DosError::kPathNotFound);
  if (!dos) {
    err << "tunelore: cannot start in the current directory (" << dos::Meaning(dos.error()) << ").\n";
    return kOrderlyStopCode;
  }
  // Capped at 2^40 seconds before the multiplication: the product, about 1.1e15, fits 64 signed
  // bits, where a huge setting could overflow. 120 seconds give 120000.
  const std::int64_t limit_ms =
      static_cast<std::int64_t>(std::min<std::uint64_t>(from_environment.archive_seconds, 1ull << 40)) * 1000;
  host::HostClock clock;
  std::vector<std::string> serve_args{std::string(host::kServeOption)};
  for (std::string& word : settings::ArchiveLimitWords(from_environment.archive_limits)) serve_args.push_back(std::move(word));
  // The paths it is given are made from host paths with the default drive map (C: is the
  // host's root), whatever the drive setting says.
  ServedUnpacker unpacker(OwnAdapters(), std::move(serve_args), host::EnvironmentOf(envp, {settings::kDrives}), limit_ms,
                          clock);
  // Keeps references to the DOS layer, the rules and the unpacker, so they must be declared before
  // it and thus outlive it.
  Describer describer(**dos, *rules, unpacker, from_environment.temp_folder);
  const DescriptionForm form = options.describe_long ? DescriptionForm::kLong : DescriptionForm::kShort;
  int code = 0;
  if (options.files_bbs) {
    code = WriteFilesBbs(describer, words[0], form, out, err);
  } else {
    for (const std::string& file : words) {
      const Description description = describer.Describe(file);
      if (description.outcome == Described::kDescribed) {
        WriteLines(out, DescriptionLines(description.summary, form));
      } else {
        err << "tunelore: " << description.problem << ".\n";
      }
      code = std::max(code, DescribedCode(description.outcome));
    }
  }
  out.flush();
  // Called here although the destructor removes the folder too: only here can a failure be printed
  // and raise the exit code.
  if (const std::optional<std::string> problem = describer.RemoveScratch()) {
    err << "tunelore: " << *problem << ".\n";
    code = std::max(code, kOrderlyStopCode);
  }
  return code;
}

}  // namespace tunelore
