// The three DOS archivers and the Debian tools that do their work.

#include "archivers/adapter.h"

namespace archivers {

const Adapter kPkunzip{
    .name = "PKUNZIP.EXE",
    .verb = "",
    .names_target = true,
    .tool = "unzip",
    .tool_package = "unzip",
    .option_variables = {"UNZIP", "UNZIPOPT"},
    .list = ListZip,
    .arguments = [](const std::string& archive, const std::string& dir) {
      // -j drops every stored directory, so no name can lead out of dir.
      return std::vector<std::string>{"-qq", "-o", "-j", archive, "-d", dir};
    },
};

const Adapter kArj{
    .name = "ARJ.EXE",
    .verb = "e",
    .names_target = true,
    .tool = "arj",
    .tool_package = "arj",
    .option_variables = {"ARJ_SW"},
    .list = ListArj,
    .arguments = [](const std::string& archive, const std::string&) {
      // e drops stored directories; -y answers every question with yes; -i: no progress bar.
      return std::vector<std::string>{"e", "-y", "-i", archive};
    },
};

const Adapter kLharc{
    .name = "LHARC.EXE",
    .verb = "e",
    .names_target = false,
    .tool = "lhasa",
    .tool_package = "lhasa",
    .option_variables = {},
    .list = ListLzh,
    .arguments = [](const std::string& archive, const std::string&) {
      // x: extract, f: overwrite without asking, i: ignore stored directories, q2: silent.
      return std::vector<std::string>{"xfiq2", archive};
    },
};

}  // namespace archivers
