/*
 * Turns a mapping text into a table of 26 optional host folders, indexed by drive letter. Folders
 * are normalised on their way in through Map, so Root hands them out as stored. Parse falls back
 * on Default for blank text only; a mapping that names just D: leaves C: unmapped.
 */
#include "dos/drive_map.h"

#include "dos/dos_path.h"

#include <filesystem>
#include <system_error>

namespace dos {
namespace {

// Absolute, normalised, and without a final slash except for "/" itself.
std::string HostFolder(std::string_view folder) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(folder), ec);
  if (ec) path = std::filesystem::path(folder);
  // Works on the text alone, so ".." is resolved without following symbolic links:
  // "/srv/x/../bbs/" becomes "/srv/bbs/", and the loop below drops the slash.
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// The casts keep bytes above 127, as in UTF-8 folder names, from counting as negative and being
// trimmed.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

DriveMap DriveMap::Default() {
  DriveMap map;
  map.Map('C', "/");
  return map;
}

Result<DriveMap> DriveMap::Parse(std::string_view mapping) {
  if (Trim(mapping).empty()) return Default();
  DriveMap map;
  while (!mapping.empty()) {
    std::size_t end = mapping.find(';');
    std::string_view item = Trim(mapping.substr(0, end));
    // Without the npos case, end + 1 would wrap to 0 and the last item would be parsed forever.
    mapping = end == std::string_view::npos ? std::string_view() : mapping.substr(end + 1);
    if (item.empty()) continue;
    std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) return DosError::kInvalidDrive;
    std::string_view letter = Trim(item.substr(0, equals));
    std::string_view folder = Trim(item.substr(equals + 1));
    if (letter.size() != 1 || !DriveIndex(letter[0]) || folder.empty()) {
      return DosError::kInvalidDrive;
    }
    map.Map(letter[0], std::string(folder));
  }
  return map;
}

std::optional<std::string> DriveMap::Root(char letter) const {
  std::optional<int> index = DriveIndex(letter);
  if (!index) return std::nullopt;
  return roots_[*index];
}

void DriveMap::Map(char letter, std::string host_folder) {
  // A letter mapped twice keeps the later folder; a character that is no letter is ignored.
  if (std::optional<int> index = DriveIndex(letter)) roots_[*index] = HostFolder(host_folder);
}

}  // namespace dos
