/*
 * Keeps the record's four texts in 256-byte slots and reads and writes them there through Text's
 * own field functions.
 */
#include "common/config_record.h"

#include <span>

namespace common {

namespace {

// The enum's value is the slot number: kDataPath, 3, gives bytes 768 to 1023, the record's last.
std::span<const std::uint8_t> Slot(const ConfigRecord& record, ConfigText which) {
  return std::span(record.bytes).subspan(static_cast<std::size_t>(which) * ConfigRecord::kSlotSize,
                                         ConfigRecord::kSlotSize);
}

}  // namespace

// The new record's bytes are all zero, so whatever Set leaves alone stays zero.
ConfigRecord ConfigRecord::WithDefaults() {
  ConfigRecord record;
  record.Set(ConfigText::kPkunzipPath, "\\PKZIP\\");
  record.Set(ConfigText::kArjPath, "\\ARJ\\");
  record.Set(ConfigText::kLharcPath, "\\LZH\\");
  record.Set(ConfigText::kDataPath, "\\BBS\\DATA\\");
  return record;
}

Text ConfigRecord::Get(ConfigText which) const { return Text::ReadField(Slot(*this, which)); }

void ConfigRecord::Set(ConfigText which, const Text& text) {
  text.WriteField(std::span(bytes).subspan(static_cast<std::size_t>(which) * kSlotSize, kSlotSize));
}

}  // namespace common
