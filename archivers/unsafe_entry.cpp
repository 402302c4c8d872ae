// An archive entry may only name a file below the directory it is unpacked into. Archives
// made on DOS use "\", those made on Unix "/"; both count as separators here.

#include <string_view>

#include "archivers/archive_listing.h"

namespace archivers {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool HasDotDotComponent(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

common::Problem UnsafeReason(const ArchiveEntry& entry) {
  const std::string_view name = entry.name;
  if (entry.kind == EntryKind::kLink) return "is a link or special file";
  if (!name.empty() && IsSeparator(name.front())) return "has an absolute path";
  if (name.size() >= 2 && name[1] == ':') return "names a drive";
  if (HasDotDotComponent(name)) return "has a \"..\" component";
  return {};
}

}  // namespace archivers
