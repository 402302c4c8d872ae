#pragma once
// Where a backend's bytes go: standard output on the host, a string in tests.

#include <functional>
#include <string_view>

namespace crt {

using ByteSink = std::function<void(std::string_view bytes)>;

// Writes everything to a file descriptor, going on after interrupted or partial writes.
ByteSink FileDescriptorSink(int fd);

}  // namespace crt
