#pragma once
// Which host folder each DOS drive letter stands for. By default C: is the host's root; the
// settings may map letters the way DOSBox's mount does.

#include <array>
#include <optional>
#include <string>

namespace dos {

class DriveMap {
 public:
  static DriveMap Default();  // C: is "/"
  // The host folder of a drive letter (either case), or nothing when it is not mapped.
  std::optional<std::string> Root(char letter) const;
  // Host folders are made absolute and lose any final slash (except "/" itself).
  void Map(char letter, std::string host_folder);

 private:
  std::array<std::optional<std::string>, 26> roots_;
};

}  // namespace dos
