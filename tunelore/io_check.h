#pragma once
// Turns a failed DOS call into the input/output error report that ends the run.

#include "common/short_text.h"
#include "dos/dos_error.h"

namespace tunelore {

inline void CheckIo(dos::DosError error, const char* operation, const common::Text& file) {
  if (error != dos::DosError::kNone) throw dos::IoFailure{error, operation, file.str()};
}

}  // namespace tunelore
