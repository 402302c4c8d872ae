#include "tunelore/describe.h"

#include <cstring>

#include "common/ascii_case.h"
#include "common/text_helpers.h"
#include "dos/dos_path.h"
#include "host/file_tree.h"
#include "tunelore/description_update.h"
#include "tunelore/module_analysis.h"
#include "tunelore/program.h"

namespace tunelore {

// The adapter that unpacks an archive of this ending, and how its command tail names the
// archive and the folder: as tunelore's walk starts the archivers.
struct ArchiveKind {
  std::string_view ending;
  std::string_view adapter;
  std::string_view verb;  // the tail's first word, or empty
  bool names_target;      // else the archiver unpacks into the folder it starts in
};
namespace {

constexpr ArchiveKind kArchiveKinds[] = {{"ZIP", "PKUNZIP.EXE", "", true},
                                         {"ARJ", "ARJ.EXE", "e", true},
                                         {"LZH", "LHARC.EXE", "e", false}};

const ArchiveKind* KindOf(const common::Text& dos_name) {
  const common::Text ending = common::LastThree(dos_name);
  for (const ArchiveKind& kind : kArchiveKinds)
    if (ending.view() == kind.ending) return &kind;
  return nullptr;
}

// The last line an archiver wrote.
std::string LastLineOf(std::string_view output) {
  const std::size_t end = output.find_last_not_of(" \t\r\n");
  if (end == std::string_view::npos) return {};
  const std::size_t start = output.find_last_of("\r\n", end);
  const std::size_t from = start == std::string_view::npos ? 0 : start + 1;
  return std::string(output.substr(from, end - from + 1));
}

Description Failed(Described outcome, std::string problem) { return {outcome, {}, std::move(problem)}; }

Description Unreadable(const std::string& host_path, dos::DosError error) {
  return Failed(Described::kUnreadable, host_path + " cannot be read: " + std::string(dos::Meaning(error)) +
                                            " (DOS error " + std::to_string(dos::Number(error)) + ")");
}

}  // namespace

int DescribedCode(Described outcome) {
  switch (outcome) {
    case Described::kDescribed: return 0;
    case Described::kArchiveFailed: return kArchiveFailureCode;
    case Described::kNotModule: return kArchiveFailureCode + 1;
    case Described::kNoModule: return kArchiveFailureCode + 2;
    case Described::kUnreadable: return kArchiveFailureCode + 3;
  }
  return kArchiveFailureCode + 3;
}

renegade::TextLines DescriptionLines(const modules::ModSummary& summary, DescriptionForm form) {
  if (form == DescriptionForm::kLong) return ModLines(summary);
  return {modules::SummaryLine(summary)};
}

Describer::Describer(dos::Dos& dos, const ModuleRules& rules, ScratchUnpacker& unpacker, std::string scratch_parent)
    : dos_(dos), rules_(rules), unpacker_(unpacker), scratch_parent_(std::move(scratch_parent)) {}

Describer::~Describer() { (void)RemoveScratch(); }

Description Describer::Describe(const std::string& host_path) {
  // Names as Renegade stores them, in capitals, for the rules that look at the extension.
  const std::size_t slash = host_path.find_last_of('/');
  const std::string host_name = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
  const common::Text name(common::AsciiUpper(host_name));
  if (const ArchiveKind* kind = KindOf(name)) return DescribeArchive(host_path, *kind);
  if (!NamesModule(rules_, name))
    return Failed(Described::kNotModule, host_path + " is not a module nor a ZIP, ARJ or LZH archive");
  int err = 0;
  host::UniqueFd fd = host::OpenFileToRead(host_path, err);
  if (!fd.valid()) return Unreadable(host_path, dos::FromErrno(err));
  dos::File file(fd.release());
  return DescribeModule(host_path, name, file);
}

Description Describer::DescribeModule(const std::string& host_path, const common::Text& name, dos::File& file) {
  try {
    const std::optional<modules::ModSummary> summary = DescribeOpenModule(rules_, file, name, buffer_, std::nullopt);
    if (!summary) return Failed(Described::kNotModule, host_path + " is not a module");
    return {Described::kDescribed, *summary, {}};
  } catch (const dos::IoFailure& failure) {
    return Unreadable(host_path, failure.error);
  }
}

Description Describer::DescribeArchive(const std::string& host_path, const ArchiveKind& kind) {
  // The archive is read by the unpacker, which says why it cannot; a missing file is told here.
  int err = 0;
  if (!host::OpenFileToRead(host_path, err).valid()) return Unreadable(host_path, dos::FromErrno(err));
  if (std::optional<std::string> problem = MakeScratch())
    return Failed(Described::kArchiveFailed, host_path + " could not be unpacked: " + *problem);
  // An archiver that names its target starts in the archive's folder and is given the
  // archive by its DOS name there: no folder above it is read for an alias. LHARC.EXE
  // unpacks where it starts, and is given the archive's whole DOS path.
  std::vector<std::string> words;
  if (!kind.verb.empty()) words.emplace_back(kind.verb);
  std::string cwd = scratch_host_;
  if (kind.names_target) {
    const std::size_t slash = host_path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : host_path.substr(0, slash);
    if (!folder.starts_with('/')) folder = host::JoinHostPath(host::CurrentDirectory(err), folder);
    words.push_back(dos_.DosNameOf(folder, host_path.substr(slash == std::string::npos ? 0 : slash + 1)));
    words.push_back(scratch_dos_);
    cwd = folder;
  } else {
    const dos::Result<std::string> dos_path = dos_.DosPathOf(host_path);
    if (!dos_path) return Unreadable(host_path, dos_path.error());
    words.push_back(*dos_path);
  }
  const std::string_view adapter = kind.adapter;
  const host::ChildExit exit = unpacker_.Run(adapter, words, cwd);
  Description result;
  if (!exit.started) {
    result = Failed(Described::kArchiveFailed, host_path + " could not be unpacked: cannot run " + std::string(adapter) +
                                                   " (" + std::strerror(exit.start_errno) + ")");
  } else if (exit.exit_code != 0) {
    std::string said = LastLineOf(exit.output);
    if (said.empty()) said = std::string(adapter) + " ended with exit code " + std::to_string(exit.exit_code);
    result = Failed(Described::kArchiveFailed, host_path + " could not be unpacked: " + said);
  } else {
    result = Failed(Described::kNoModule, host_path + " holds no module");
    const dos::Result<std::vector<dos::DirEntry>> entries =
        dos_.Find(dos::JoinDosPath(scratch_dos_, "*.*"), dos::attr::kArchive);
    if (!entries) {
      result = Unreadable(host_path, entries.error());
    } else {
      // The first module in search order, as the walk takes it from temp.
      for (const dos::DirEntry& entry : *entries) {
        const common::Text name(common::AsciiUpper(entry.name));
        if (!NamesModule(rules_, name)) continue;
        dos::Result<dos::File> file = dos_.OpenForReading(dos::JoinDosPath(scratch_dos_, entry.name));
        if (!file) {
          result = Unreadable(host_path, file.error());
          break;
        }
        result = DescribeModule(host_path, name, *file);
        if (result.outcome == Described::kNotModule) result.problem = host_path + ": " + entry.name + " is not a module";
        break;
      }
    }
  }
  EmptyScratch();
  return result;
}

std::optional<std::string> Describer::MakeScratch() {
  if (!scratch_host_.empty()) return std::nullopt;
  int err = 0;
  // "tl" and six characters: a valid 8.3 name, which needs no alias that a sibling made by
  // another run at the same time could take over.
  const std::optional<std::string> made = host::MakeUniqueDirectory(scratch_parent_, "tl", err);
  if (!made) return "cannot make a scratch folder in " + scratch_parent_ + " (" + std::strerror(err) + ")";
  const dos::Result<std::string> dos_path = dos_.DosPathOf(*made);
  if (!dos_path) {
    (void)host::RemoveTree(*made);
    return "the scratch folder " + *made + " has no DOS path";
  }
  scratch_host_ = *made;
  scratch_dos_ = *dos_path;
  return std::nullopt;
}

// The files the unpacker moved in go; its own staging folder, which it keeps while it serves,
// stays.
void Describer::EmptyScratch() {
  int err = 0;
  for (const host::TreeEntry& entry : host::ReadDirectory(scratch_host_, err))
    if (entry.type == host::EntryType::kFile) (void)host::RemoveFile(entry.path);
}

std::optional<std::string> Describer::RemoveScratch() {
  if (scratch_host_.empty()) return std::nullopt;
  const int err = host::RemoveTree(scratch_host_);
  const std::string folder = std::exchange(scratch_host_, {});
  if (err != 0) return "cannot remove the scratch folder " + folder + " (" + std::strerror(err) + ")";
  return std::nullopt;
}

}  // namespace tunelore
