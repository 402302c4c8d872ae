#pragma once
// The unpacker of a --describe run: tunelore's own adapter, started once at the first archive
// and serving every archive of the run, confined as in the walk.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/clock.h"
#include "host/serving.h"
#include "tunelore/describe.h"

namespace tunelore {

class ServedUnpacker final : public ScratchUnpacker {
 public:
  // adapters: where the adapters may lie, the first one found serves; serve_args: the
  // arguments that start it serving (the archive limits among them); environment: all it is
  // given; time_limit_ms: how long one archive may take, by clock.
  ServedUnpacker(const std::vector<std::string>& adapters, std::vector<std::string> serve_args,
                 std::vector<std::string> environment, std::int64_t time_limit_ms, host::Clock& clock);
  host::ChildExit Run(std::string_view adapter, const std::vector<std::string>& words, const std::string& cwd) override;

 private:
  std::string folder_{};  // the folder of the adapters; empty when none was found
  std::optional<host::ServedProgram> served_{};
};

}  // namespace tunelore
