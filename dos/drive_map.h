#pragma once
// Which host folder each DOS drive letter stands for. By default C: is the host's root; the
// setting TUNELORE_DRIVES maps letters the way DOSBox's mount does:
// "C=/home/sysop/dos;D=/srv/cdrom".

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "dos/dos_error.h"

namespace dos {

class DriveMap {
 public:
  static DriveMap Default();  // C: is "/"
  // Parses a TUNELORE_DRIVES value; an empty or missing value gives Default(). Host folders
  // are made absolute and lose any final slash (except "/" itself).
  static Result<DriveMap> Parse(std::string_view mapping);

  // The host folder of a drive letter (either case), or nothing when it is not mapped.
  std::optional<std::string> Root(char letter) const;
  void Map(char letter, std::string host_folder);

 private:
  std::array<std::optional<std::string>, 26> roots_;
};

}  // namespace dos
