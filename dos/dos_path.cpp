/*
 * Takes DOS paths apart and puts them together as text alone, without looking at the disk or a
 * current directory. ParseDosPath does the splitting that IsRooted relies on, while LastComponent
 * and DirectoryPart share one cut, so the two joined give the path back. FromTempDir builds on
 * both IsRooted and JoinDosPath.
 */
#include "dos/dos_path.h"

#include <algorithm>

#include "common/ascii_case.h"

namespace dos {

std::optional<int> DriveIndex(char letter) {
  letter = common::AsciiUpper(letter);
  if (letter >= 'A' && letter <= 'Z') return letter - 'A';
  return std::nullopt;
}

DosPath ParseDosPath(std::string_view path) {
  DosPath parsed;
  // Only a letter before the colon makes a drive; "1:X" stays one component.
  if (path.size() >= 2 && path[1] == ':') {
    if (std::optional<int> drive = DriveIndex(path[0])) {
      parsed.drive = static_cast<char>('A' + *drive);
      path.remove_prefix(2);
    }
  }
  auto is_separator = [](char c) { return c == '\\' || c == '/'; };
  parsed.rooted = !path.empty() && is_separator(path.front());
  parsed.components.reserve(
      static_cast<std::size_t>(std::count_if(path.begin(), path.end(), is_separator)) + 1);
  std::size_t start = 0;
  // Runs one step past the end so the last component is closed too: "A\B" yields A at i = 1 and B
  // at i = 3.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !is_separator(path[i])) continue;
    if (i > start) parsed.components.push_back(path.substr(start, i - start));
    start = i + 1;
  }
  return parsed;
}

namespace {

bool EndsDirectory(std::string_view dir) {
  return dir.empty() || dir.back() == '\\' || dir.back() == '/' || (dir.size() == 2 && dir[1] == ':');
}

}  // namespace

std::string JoinDosPath(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (!EndsDirectory(dir)) path += '\\';
  path += name;
  return path;
}

std::string_view LastComponent(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string_view DirectoryPart(std::string_view path) {
  return path.substr(0, path.size() - LastComponent(path).size());
}

bool IsRooted(std::string_view path) {
  const DosPath parsed = ParseDosPath(path);
  // A drive alone is enough, so FromTempDir leaves "C:SONG.MOD" as it is.
  return parsed.rooted || parsed.drive.has_value();
}

std::string TempDirOf(std::string_view start_dir) { return JoinDosPath(start_dir, kTempDirName); }

std::string FromTempDir(std::string_view start_dir, std::string_view path) {
  return IsRooted(path) ? std::string(path) : JoinDosPath(TempDirOf(start_dir), path);
}

void AddBackslash(common::Text& dir) {
  // Unlike JoinDosPath, this also adds to a drive alone: "C:" becomes "C:\".
  if (dir.empty() || dir.view().back() == '\\') return;
  dir += "\\";
}

}  // namespace dos
