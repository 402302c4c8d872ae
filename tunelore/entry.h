#pragma once
// The listing entry the walk is at, as the steps of one entry pass it on.

#include <cstdint>

#include "dos/file.h"
#include "renegade/dir_record.h"
#include "tunelore/run_paths.h"

namespace tunelore {

struct Entry {
  const FileArea& area;      // the area whose listing is walked
  dos::RecordFile& listing;  // open for writing; it stands behind the record read
  std::int32_t index;        // the record's index in the listing
  renegade::DirRecord& record;  // as read; the description update changes it and writes it back
};

}  // namespace tunelore
