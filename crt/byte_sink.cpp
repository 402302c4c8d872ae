#include "crt/byte_sink.h"

#include <unistd.h>

#include <cerrno>

namespace crt {

ByteSink FileDescriptorSink(int fd) {
  return [fd](std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // a closed terminal or log: nothing sensible is left to do
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  };
}

}  // namespace crt
