/*
 * Checks the drive map first, then finds the working directory and starts the layer there, turning
 * the failure of each step into its own message.
 */
#include "dos/start_here.h"

#include <filesystem>
#include <system_error>

namespace dos {

StartedHere StartHere(std::string_view drive_map) {
  auto drives = DriveMap::Parse(drive_map);
  if (!drives) return StartedHere::Failed("TUNELORE_DRIVES is not a valid drive map");
  std::error_code error;
  const std::string cwd = std::filesystem::current_path(error).string();
  // The error_code form reports failure here instead of throwing.
  if (error) return StartedHere::Failed("The current directory cannot be found: " + error.message());
  auto started = Dos::Start(std::move(*drives), cwd);
  if (!started) return StartedHere::Failed("The start directory " + cwd + " lies on no DOS drive (see TUNELORE_DRIVES)");
  return std::move(*started);
}

}  // namespace dos
