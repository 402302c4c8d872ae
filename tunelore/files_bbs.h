#pragma once
// A FILES.BBS list as Mystic's MUTIL, Synchronet's addfiles and ENiGMA½'s oputil all read
// it: the file name at column 1, padded with blanks to 12 characters and one blank more, the
// description's first line from column 14 on; each further line of the description 13
// blanks, "|", a blank and the line. Lines end in CR LF.

#include <string>
#include <string_view>

#include "renegade/extended_texts.h"

namespace tunelore {

// True when the importers can read the name back: 1 to 12 characters, none of them a blank,
// a control character or "|".
bool FitsFilesBbs(std::string_view name);
// The entry of one file: lines holds its description, at least one line.
std::string FilesBbsEntry(std::string_view name, const renegade::TextLines& lines);

}  // namespace tunelore
