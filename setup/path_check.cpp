#include "setup/path_check.h"

namespace setup {

namespace {

using common::Text;

bool HasRoot(const Text& path) {
  if (path.empty()) return false;
  if (path[0] == '\\' || path[0] == '/') return true;
  return path.size() >= 2 && path[1] == ':';
}

// tunelore works in its temp directory below the start directory, so a path without a drive
// or a root is taken from there.
Text WhereTuneloreLooks(dos::Dos& dos, const Text& dir, std::string_view name) {
  if (HasRoot(dir)) return dir + name;
  Text temp(dos.CurrentDir());
  common::AddBackslash(temp);
  return temp + "temp\\" + dir + name;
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
