#pragma once
// A DOS path taken apart, once, for every caller: an optional drive letter, whether it starts
// at the drive's root, and its name components ("\\" and "/" both separate; empty components
// collapse).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/short_text.h"

namespace dos {

// The drive a letter names, A: as 0, in either case; nothing for any other character.
std::optional<int> DriveIndex(char letter);

struct DosPath {
  std::optional<char> drive;  // "A" to "Z"
  bool rooted = false;
  std::vector<std::string_view> components;  // into the text parsed, "." and ".." included
};

// The result points into path, which must outlive it.
DosPath ParseDosPath(std::string_view path);

// dir and name with one backslash between them; none is added after a root ("C:\", "\"),
// a drive alone ("C:") or an empty dir.
std::string JoinDosPath(std::string_view dir, std::string_view name);
// Appends "\" to a non-empty directory that does not end in one; 255 characters cannot grow.
void AddBackslash(common::Text& dir);
// What follows the last "\", "/" or drive colon: "SONG.MOD" of "C:\MODS\SONG.MOD".
std::string_view LastComponent(std::string_view path);
// All but LastComponent: "C:\MODS\" of "C:\MODS\SONG.MOD", "C:" of "C:SONG.MOD".
std::string_view DirectoryPart(std::string_view path);
// True when the path names its drive or starts at a root: it means the same from any
// current directory of its drive.
bool IsRooted(std::string_view path);

// tunelore works in the folder "temp" below its start directory, so a path in TUNELORE.CFG
// without a drive or a root counts from there.
inline constexpr char kTempDirName[] = "temp";
std::string TempDirOf(std::string_view start_dir);
std::string FromTempDir(std::string_view start_dir, std::string_view path);

}  // namespace dos
