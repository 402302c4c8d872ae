// The three DOS archivers and what does their work.

#include "archivers/adapter.h"

namespace archivers {

const Adapter kPkunzip{
    .name = "PKUNZIP.EXE", .verb = "", .names_target = true, .list = ListZip, .unpack = UnpackZip, .tool = "",
    .refuses_dot_names = false};

const Adapter kArj{
    .name = "ARJ.EXE", .verb = "e", .names_target = true, .list = ListArj, .unpack = UnpackArj, .tool = "arj",
    .refuses_dot_names = true};

const Adapter kLharc{
    .name = "LHARC.EXE", .verb = "e", .names_target = false, .list = ListLzh, .unpack = UnpackLzh, .tool = "",
    .refuses_dot_names = false};

}  // namespace archivers
