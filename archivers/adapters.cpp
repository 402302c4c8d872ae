// The three DOS archivers and what does their work.

#include "archivers/adapter.h"

#include "common/ascii_case.h"

namespace archivers {

const Adapter kPkunzip{
    .name = "PKUNZIP.EXE", .verb = "", .names_target = true, .list = ListZip, .unpack = UnpackZip,
    .refuses_dot_names = false};

// The tail must be exactly three words: e, archive, target. Callers compare .unpack with UnpackArj
// to decide whether to look up the arj tool, so a wrapper function here would leave job.arj unset.
const Adapter kArj{
    .name = "ARJ.EXE", .verb = "e", .names_target = true, .list = ListArj, .unpack = UnpackArj,
    .refuses_dot_names = true};

// With no target word the tail is two words, and files land in the current directory.
const Adapter kLharc{
    .name = "LHARC.EXE", .verb = "e", .names_target = false, .list = ListLzh, .unpack = UnpackLzh,
    .refuses_dot_names = false};

const Adapter* AdapterNamed(std::string_view program_path) {
  // Only a forward slash splits the path: "/opt/arj.exe" gives "arj.exe", while a backslash stays
  // part of the name and matches nothing.
  const std::size_t slash = program_path.find_last_of('/');
  const std::string_view name =
      slash == std::string_view::npos ? program_path : program_path.substr(slash + 1);
  for (const Adapter* adapter : {&kPkunzip, &kArj, &kLharc})
    if (common::SameLetters(name, adapter->name)) return adapter;
  return nullptr;
}

}  // namespace archivers
