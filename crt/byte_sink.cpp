#include "crt/byte_sink.h"

#include "host/write_all.h"

namespace crt {

ByteSink FileDescriptorSink(int fd) {
  // A closed terminal or log: nothing sensible is left to do.
  return [fd](std::string_view bytes) { host::WriteAll(fd, bytes); };
}

}  // namespace crt
