/*
 * Loads the configuration record into memory, creates the file with defaults where it cannot be
 * opened, and writes the record back through the same open file.
 */
#include "settings/config_file.h"

namespace settings {

namespace {

void Check(dos::DosError error, const char* operation) { dos::CheckIo(error, operation, common::kConfigFileName); }

}  // namespace

dos::Result<ConfigFile> OpenExistingConfigFile(dos::Dos& dos) {
  auto opened = dos.Open(common::kConfigFileName);
  if (!opened) return opened.error();
  ConfigFile config;
  auto read = opened->ReadAt(0, config.record.bytes);
  Check(read.error(), "reading");
  config.file = dos::RecordFile(std::move(*opened), common::ConfigRecord::kSize);
  if (*read < common::ConfigRecord::kSize) {
    config.cut_short = *read;
    // Only these bytes came from the file: with 100 read, the span passed on ends at 100.
    config.record = common::ConfigRecord::FromCutShort(std::span(config.record.bytes).first(*read));
  }
  return config;
}

ConfigFile OpenConfigFile(dos::Dos& dos) {
  // A failed read throws before this test is decided, so a file that opens but cannot be read is
  // not replaced by defaults.
  if (auto existing = OpenExistingConfigFile(dos)) return std::move(*existing);
  ConfigFile config;
  auto created = dos.Create(common::kConfigFileName);
  Check(created.error(), "creating");
  config.file = dos::RecordFile(std::move(*created), common::ConfigRecord::kSize);
  config.record = common::ConfigRecord::WithDefaults();
  Check(config.file.Write(config.record.bytes), "writing");
  return config;
}

std::string CutShort(std::uint64_t size) {
  return std::string(common::kConfigFileName) + " holds " + std::to_string(size) + " of its 1,024 bytes";
}

void WriteConfigRecord(ConfigFile& config) {
  // Write takes no offset, so the seek puts the record over record 0 wherever earlier calls left
  // the position.
  Check(config.file.Seek(0), "positioning in");
  Check(config.file.Write(config.record.bytes), "writing");
}

void CloseConfigFile(ConfigFile& config) { Check(config.file.Close(), "closing"); }

}  // namespace settings
