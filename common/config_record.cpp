/*
 * Each text lives in the 256-byte slot its enum value picks, so renumbering ConfigText would
 * change the file layout.
 */
#include "common/config_record.h"

#include <algorithm>
#include <span>

namespace common {

namespace {

std::span<const std::uint8_t> Slot(const ConfigRecord& record, ConfigText which) {
  return std::span(record.bytes).subspan(static_cast<std::size_t>(which) * ConfigRecord::kSlotSize,
                                         ConfigRecord::kSlotSize);
}

}  // namespace

ConfigRecord ConfigRecord::WithDefaults() {
  ConfigRecord record;
  record.Set(ConfigText::kPkunzipPath, "\\PKZIP\\");
  record.Set(ConfigText::kArjPath, "\\ARJ\\");
  record.Set(ConfigText::kLharcPath, "\\LZH\\");
  record.Set(ConfigText::kDataPath, "\\BBS\\DATA\\");
  return record;
}

ConfigRecord ConfigRecord::FromCutShort(std::span<const std::uint8_t> bytes) {
  ConfigRecord record = WithDefaults();
  for (ConfigText which : kConfigTexts) {
    const std::size_t start = static_cast<std::size_t>(which) * kSlotSize;
    // The start test must come first, as it guards the read of bytes[start]. With 300 bytes, slot
    // 1 starts at 256 and is taken only if its length byte is at most 43.
    if (start >= bytes.size() || start + 1 + bytes[start] > bytes.size()) continue;
    // Copies just the length byte and its characters, so a shorter text leaves the default's tail
    // behind it.
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(start), 1 + bytes[start],
                record.bytes.begin() + static_cast<std::ptrdiff_t>(start));
  }
  return record;
}

Text ConfigRecord::Get(ConfigText which) const { return Text::ReadField(Slot(*this, which)); }

void ConfigRecord::Set(ConfigText which, const Text& text) {
  text.WriteField(std::span(bytes).subspan(static_cast<std::size_t>(which) * kSlotSize, kSlotSize));
}

}  // namespace common
