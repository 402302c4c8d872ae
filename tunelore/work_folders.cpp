#include "tunelore/work_folders.h"

#include <string>
#include <vector>

#include "dos/dos_path.h"
#include "host/file_tree.h"
#include "tunelore/color_write.h"
#include "tunelore/file_area.h"
#include "tunelore/orderly_stop.h"

namespace tunelore {

namespace {

// The folders whose files the run reads or writes, and the start directory with backup.
std::vector<Text> WorkFolders(Program& program) {
  std::vector<Text> folders{program.paths.data_path, program.paths.start_dir, program.paths.backup_dir};
  for (const FileArea& area : ReadFileAreas(program)) {
    if (area.name == renegade::kUnusedAreaName) continue;
    folders.push_back(area.area_dir);
    if (!area.listing_dir.empty()) folders.push_back(area.listing_dir);
  }
  return folders;
}

std::optional<std::string> RealFolder(Program& program, const Text& folder) {
  if (folder.empty()) return std::nullopt;
  auto host_path = program.dos.HostPath(folder.view());
  if (!host_path) return std::nullopt;
  return host::RealPath(*host_path);
}

// Every file in temp is deleted after each archive: through a link, temp must be a folder
// that holds none of the BBS's files nor any of the run's others.
void CheckTempTarget(Program& program, const std::vector<Text>& folders) {
  if (!program.dos.IsLink(program.paths.temp_dir.view())) return;
  const std::optional<std::string> temp = RealFolder(program, program.paths.temp_dir);
  if (!temp) return;  // the start fails on it soon enough
  for (const Text& folder : folders) {
    const std::optional<std::string> real = RealFolder(program, folder);
    if (!real || !host::Nested(*temp, *real)) continue;
    StopWithOwnMessage(program, "^12Error!^04  " + program.paths.temp_dir.str() + " is a symbolic link to " + *temp +
                                    ", which is ^12" + folder.str() +
                                    "^04 or lies above or below it: tunelore deletes every file in temp; point it at a "
                                    "folder of its own.  Nothing has been changed.");
  }
}

// The log's lines would go in among the copies, the scratch files or the BBS's own files.
void CheckLogFolder(Program& program, std::vector<Text> folders) {
  if (!program.log.Identity()) return;
  const std::string& log = program.log.path();
  // It was opened from the start directory.
  const std::string_view folder_part = dos::DirectoryPart(log);
  const Text log_folder(dos::IsRooted(log) ? std::string(folder_part) : dos::JoinDosPath(program.paths.start_dir.view(), folder_part));
  auto log_identity = program.dos.Identity(log_folder.view());
  if (!log_identity) return;
  // The start directory is the log's own place, whatever else it is.
  auto start_identity = program.dos.Identity(program.paths.start_dir.view());
  if (start_identity && *start_identity == *log_identity) return;
  folders.push_back(program.paths.temp_dir);
  for (const Text& folder : folders) {
    if (folder.empty()) continue;
    auto identity = program.dos.Identity(folder.view());
    if (!identity || *identity != *log_identity) continue;
    program.log.Drop();
    StopWithOwnMessage(program, "^12Error!^04  The log ^12" + log + "^04 lies in ^12" + folder.str() +
                                    "^04, a folder this run works in; " + settings::kLog + " must name a file elsewhere.");
  }
}

}  // namespace

void CheckWorkFolders(Program& program) {
  const std::vector<Text> folders = WorkFolders(program);
  CheckTempTarget(program, folders);
  CheckLogFolder(program, folders);
}

}  // namespace tunelore
