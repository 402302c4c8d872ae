/*
 * Checks whether a file name fits the name column of a FILES.BBS list and lays out one file's
 * entry with its description lines.
 */
#include "tunelore/files_bbs.h"

#include <algorithm>

namespace tunelore {
namespace {

constexpr std::size_t kNameWidth = 12;

}  // namespace

bool FitsFilesBbs(std::string_view name) {
  return !name.empty() && name.size() <= kNameWidth &&
         std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '|'; });
}

std::string FilesBbsEntry(std::string_view name, const renegade::TextLines& lines) {
  std::string entry(name);
  // The name must have passed FitsFilesBbs: beyond 13 characters the unsigned subtraction would
  // wrap. SONG.MOD has 8 characters and gets 5 blanks.
  entry.append(kNameWidth + 1 - name.size(), ' ');
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) entry.append(kNameWidth + 1, ' ').append("| ");
    entry.append(lines[i].view()).append("\r\n");
  }
  return entry;
}

}  // namespace tunelore
