/*
 * Keeps a table of 26 optional host folders, one slot per drive index: Map cleans a folder and
 * stores it, Root looks it up.
 */
#include "dos/drive_map.h"

#include "dos/dos_path.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace dos {
namespace {

// Absolute, normalised, and without a final slash except for "/" itself.
std::string HostFolder(std::string_view folder) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(folder), ec);
  if (ec) path = std::filesystem::path(folder);
  // Works on the text alone, without following links: "/games/../dos/" becomes "/dos/", and the
  // loop then leaves "/dos".
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

DriveMap DriveMap::Default() {
  DriveMap map;
  map.Map('C', "/");
  return map;
}

std::optional<std::string> DriveMap::Root(char letter) const {
  std::optional<int> index = DriveIndex(letter);
  if (!index) return std::nullopt;
  return roots_[*index];
}

void DriveMap::Map(char letter, std::string host_folder) {
  // A letter without an index is ignored; mapping one again replaces its folder.
  if (std::optional<int> index = DriveIndex(letter)) roots_[*index] = HostFolder(host_folder);
}

}  // namespace dos
