#pragma once
// Earlier backups kept as generations: when a copy that a run would replace differs from
// what is backed up now, the copies are moved into a dated folder inside BackupDir
// (YYYYMMDD.NNN, the NNNth of that day), and only the newest folders are kept.

#include <optional>
#include <string_view>
#include <vector>

#include "tunelore/program.h"

namespace tunelore {

struct BackupPair {
  Text source;  // in DataPath
  Text copy;    // its backup copy
};

// When an existing copy differs from its source, moves every existing copy into a new
// generation folder, then removes the oldest folders beyond program.settings.backup_generations.
void KeepGeneration(Program& program, const std::vector<BackupPair>& pairs);

}  // namespace tunelore
