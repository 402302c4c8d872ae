#pragma once
// A child-process runner that starts nothing, for runs that must not reach an archiver.

#include <string>
#include <vector>

#include "host/process.h"

namespace support {

class NullRunner : public host::ProcessRunner {
 public:
  host::ChildExit Run(const std::string&, const std::vector<std::string>&, const std::string&) override {
    return {};
  }
};

}  // namespace support
