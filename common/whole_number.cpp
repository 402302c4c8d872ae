#include "common/whole_number.h"

#include <charconv>

namespace common {

std::optional<std::uint64_t> WholeNumber(std::string_view text) {
  // For an unsigned type from_chars takes digits only: no sign, no blank, nothing past 64 bits.
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace common
