#pragma once
// Writing a whole buffer to a descriptor: the one loop over short and interrupted writes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace host {

// Writes size bytes at data to fd: 0, or the errno that stopped it (EIO when the descriptor
// took nothing). Async-signal-safe: the terminal's handlers write with it.
int WriteAll(int fd, const void* data, std::size_t size);
inline int WriteAll(int fd, std::string_view bytes) { return WriteAll(fd, bytes.data(), bytes.size()); }
inline int WriteAll(int fd, std::span<const std::uint8_t> bytes) { return WriteAll(fd, bytes.data(), bytes.size()); }

}  // namespace host
