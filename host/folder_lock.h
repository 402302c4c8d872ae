#pragma once
// An exclusive lock on a folder that says it is in use: held while the descriptor lives, gone
// with the process that held it however it ended, never handed to a child.

#include <string>

#include "host/unique_fd.h"

namespace host {

// The folder opened and locked; an invalid descriptor when it cannot be opened, or when
// another holds its lock (no waiting).
UniqueFd LockFolder(const std::string& path);

}  // namespace host
