#include "setup/path_check.h"

#include "dos/dos_path.h"

namespace setup {

namespace {

using common::Text;

// setup runs where tunelore starts.
Text WhereTuneloreLooks(dos::Dos& dos, const Text& dir, std::string_view name) {
  return Text(dos::FromTempDir(dos.CurrentDir(), dir.view())) + name;
}

std::string Why(dos::DosError error) {
  if (error == dos::DosError::kFileNotFound || error == dos::DosError::kPathNotFound) return "";
  if (error == dos::DosError::kAccessDenied) return "not writable";
  return std::string(dos::Meaning(error));
}

std::optional<MissingFile> CheckProgram(dos::Dos& dos, const Text& dir, std::string_view name) {
  if (dir.empty()) return std::nullopt;
  const Text path = WhereTuneloreLooks(dos, dir, name);
  auto found = dos.Find(path.view(), dos::attr::kArchive);
  if (found && !found->empty()) return std::nullopt;
  return MissingFile{path.str(), found ? "" : Why(found.error())};
}

std::optional<MissingFile> CheckData(dos::Dos& dos, const Text& dir) {
  const Text path = WhereTuneloreLooks(dos, dir, "FBASES.DAT");
  auto opened = dos.Open(path.view());
  if (opened) return std::nullopt;
  return MissingFile{path.str(), Why(opened.error())};
}

}  // namespace

std::vector<MissingFile> MissingFiles(dos::Dos& dos, const common::ConfigRecord& record) {
  std::vector<MissingFile> missing;
  for (auto check : {CheckProgram(dos, record.PkunzipPath(), "PKUNZIP.EXE"),
                     CheckProgram(dos, record.ArjPath(), "ARJ.EXE"),
                     CheckProgram(dos, record.LharcPath(), "LHARC.EXE"), CheckData(dos, record.DataPath())})
    if (check) missing.push_back(std::move(*check));
  return missing;
}

}  // namespace setup
