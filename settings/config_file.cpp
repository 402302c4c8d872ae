/*
 * Opens, creates, rewrites and closes TUNELORE.CFG, keeping the open file and its first record
 * together in one ConfigFile.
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
  config.file = dos::RecordFile(std::move(*opened), common::ConfigRecord::kSize);
  Check(config.file.Read(config.record.bytes), "reading");
  return config;
}

ConfigFile OpenConfigFile(dos::Dos& dos) {
  // Any open error leads to creation, not just a missing file; a failing read throws first and so
  // never replaces the file.
  if (auto existing = OpenExistingConfigFile(dos)) return std::move(*existing);
  ConfigFile config;
  auto created = dos.Create(common::kConfigFileName);
  Check(created.error(), "creating");
  config.file = dos::RecordFile(std::move(*created), common::ConfigRecord::kSize);
  config.record = common::ConfigRecord::WithDefaults();
  Check(config.file.Write(config.record.bytes), "writing");
  return config;
}

void WriteConfigRecord(ConfigFile& config) {
  // Opening has left the position behind the record, so without the seek the write would land
  // after it.
  Check(config.file.Seek(0), "positioning in");
  Check(config.file.Write(config.record.bytes), "writing");
}

void CloseConfigFile(ConfigFile& config) { Check(config.file.Close(), "closing"); }

}  // namespace settings
