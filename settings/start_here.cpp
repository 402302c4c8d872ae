/*
 * Brings up the DOS layer in the process's working directory, or returns the first reason it
 * cannot: an invalid drive setting, an unreadable working directory, or one outside the mapped
 * drives. Problems with other settings do not stop it.
 */
#include "settings/start_here.h"

#include <filesystem>
#include <system_error>

namespace settings {

StartedHere StartHere(const Settings& settings) {
  if (common::Problem problem = settings.ProblemOf({kDrives})) return StartedHere::Failed(*problem);
  std::error_code error;
  const std::string cwd = std::filesystem::current_path(error).string();
  // Tested before cwd is used, since the error_code overload reports failure here instead of
  // throwing.
  if (error) return StartedHere::Failed("The current directory cannot be found: " + error.message());
  auto started = dos::Dos::Start(settings.drives, cwd);
  if (!started)
    return StartedHere::Failed("The start directory " + cwd + " lies on no DOS drive (see " + kDrives + ")");
  // Moved out because a unique_ptr cannot be copied.
  return std::move(*started);
}

}  // namespace settings
