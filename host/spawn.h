#pragma once
// How every child is started and waited for; process.h and serving.h are the ways in.

#include "host/process.h"

namespace host {

struct Spawned {
  int pid = -1;         // -1: not started
  int start_errno = 0;  // then why
};

// Starts the child with in_fd as its stdin and out_fd as its stdout and stderr, killed when
// this program dies.
Spawned Spawn(const ChildStart& start, int in_fd, int out_fd);

// The child's exit code; a child killed by a signal: 128 + the signal; a wait that fails
// counts as a failed child (255), never as success.
int WaitFor(int pid);

// Cuts a child's output to its last kMaxChildOutput bytes.
void KeepLast(std::string& output);

}  // namespace host
