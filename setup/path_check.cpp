/*
 * Tries the archive programs and FBASES.DAT in the folders a config record names and lists those
 * that tunelore will not find. Each check returns a MissingFile or nothing, and MissingFiles
 * gathers them in a fixed order.
 */
#include "setup/path_check.h"

#include "dos/dos_path.h"

namespace setup {

namespace {

using common::Text;

// setup runs where tunelore starts. The whole path, for the sysop to read: tunelore's own
// (a short text) loses the file name's end when the folder's path is long.
std::string WhereTuneloreLooks(dos::Dos& dos, const Text& dir, std::string_view name) {
  return dos::FromTempDir(dos.CurrentDir(), dir.view()) + std::string(name);
}

std::string Why(dos::DosError error) {
  // A file that is simply absent needs no reason; the messages add one in parentheses only when
  // this is not empty.
  if (error == dos::DosError::kFileNotFound || error == dos::DosError::kPathNotFound) return "";
  if (error == dos::DosError::kAccessDenied) return "not writable";
  return std::string(dos::Meaning(error));
}

std::optional<MissingFile> CheckProgram(dos::Dos& dos, const Text& dir, std::string_view name) {
  // An empty path stands for an archive type the sysop does not support, so nothing is missing.
  if (dir.empty()) return std::nullopt;
  const std::string path = WhereTuneloreLooks(dos, dir, name);
  auto found = dos.Find(Text(path).view(), dos::attr::kArchive);
  if (found && !found->empty()) return std::nullopt;
  return MissingFile{path, found ? "" : Why(found.error())};
}

std::optional<MissingFile> CheckData(dos::Dos& dos, const Text& dir) {
  const std::string path = WhereTuneloreLooks(dos, dir, "FBASES.DAT");
  // Opening, unlike a search, also catches a file that is there but refuses access. An empty data
  // path is checked too.
  auto opened = dos.Open(Text(path).view());
  if (opened) return std::nullopt;
  return MissingFile{path, Why(opened.error())};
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
