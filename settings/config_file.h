#pragma once
// TUNELORE.CFG as both programs read it: setup holds it open for reading and writing from the
// start of its run to its end, with record 0 in memory; tunelore reads record 0 and closes it.

#include <cstdint>
#include <optional>
#include <string>

#include "common/config_record.h"
#include "dos/dos.h"

namespace settings {

struct ConfigFile {
  dos::RecordFile file;
  common::ConfigRecord record;
  // The file's size when it holds less than its one record; record is then what a fresh
  // record keeps of it (common::ConfigRecord::FromCutShort).
  std::optional<std::uint64_t> cut_short;
};

// Opens TUNELORE.CFG in the current directory and reads record 0; the open's error when it
// cannot be opened. A file cut short is read as far as it goes (cut_short). A failing read
// throws dos::IoFailure.
dos::Result<ConfigFile> OpenExistingConfigFile(dos::Dos& dos);
// Opens TUNELORE.CFG in the current directory and reads record 0, or, when it cannot be
// opened, creates it with the default record. Any other failure throws dos::IoFailure.
ConfigFile OpenConfigFile(dos::Dos& dos);
// What a file cut short is, without a full stop: "TUNELORE.CFG holds 100 of its 1,024 bytes".
std::string CutShort(std::uint64_t size);
// Writes the record over record 0; the file's bytes behind it stay as they are.
void WriteConfigRecord(ConfigFile& config);
void CloseConfigFile(ConfigFile& config);

}  // namespace settings
