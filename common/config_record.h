#pragma once
// TUNELORE.CFG: one 1024-byte record of four directory texts, each a length byte and 255
// character bytes. Shared by tunelore (which reads it) and setup (which writes it).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/short_text.h"

namespace common {

inline constexpr char kConfigFileName[] = "TUNELORE.CFG";

enum class ConfigText { kPkunzipPath = 0, kArjPath = 1, kLharcPath = 2, kDataPath = 3 };
inline constexpr std::array<ConfigText, 4> kConfigTexts = {
    ConfigText::kPkunzipPath, ConfigText::kArjPath, ConfigText::kLharcPath, ConfigText::kDataPath};

class ConfigRecord {
 public:
  static constexpr std::size_t kSize = 1024;
  static constexpr std::size_t kSlotSize = 256;

  // The record setup writes into a new file: the four default texts, zero everywhere else.
  static ConfigRecord WithDefaults();
  // The record of a file cut short to bytes.size() bytes (less than kSize): the defaults, but
  // for each text whose length byte and characters the bytes still hold whole.
  static ConfigRecord FromCutShort(std::span<const std::uint8_t> bytes);

  Text Get(ConfigText which) const;
  // Sets length and characters only; the slot's bytes behind the new length are kept.
  void Set(ConfigText which, const Text& text);

  Text PkunzipPath() const { return Get(ConfigText::kPkunzipPath); }
  Text ArjPath() const { return Get(ConfigText::kArjPath); }
  Text LharcPath() const { return Get(ConfigText::kLharcPath); }
  Text DataPath() const { return Get(ConfigText::kDataPath); }

  std::array<std::uint8_t, kSize> bytes{};
};

}  // namespace common
