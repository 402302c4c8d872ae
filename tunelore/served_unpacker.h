#pragma once
// The unpacker of a --describe run: tunelore's own adapter, started once at the first archive
// and serving every archive of the run, confined as in the walk. Its drive map is the
// default one (C: is the host's root), whatever TUNELORE_DRIVES says, since the paths it is
// given are made from host paths.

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
  // adapters: where the adapters may lie, the first one found serves; time_limit_ms: how long
  // one archive may take, by clock.
  ServedUnpacker(const std::vector<std::string>& adapters, std::int64_t time_limit_ms, host::Clock& clock);
  host::ChildExit Run(std::string_view adapter, const std::vector<std::string>& words, const std::string& cwd) override;

 private:
  std::string folder_{};  // the folder of the adapters; empty when none was found
  std::optional<host::ServedProgram> served_{};
};

}  // namespace tunelore
