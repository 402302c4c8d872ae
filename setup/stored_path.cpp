#include "setup/stored_path.h"

#include <algorithm>

#include "common/ascii_case.h"
#include "dos/dos_path.h"

namespace setup {

common::Text StoredPath(std::string_view typed) {
  std::string text = common::AsciiUpper(std::string(typed));
  std::replace(text.begin(), text.end(), '/', '\\');
  common::Text path(text);
  dos::AddBackslash(path);
  return path;
}

}  // namespace setup
