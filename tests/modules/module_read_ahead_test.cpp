// The modules of the entries ahead of the walk: opened before their turn, handed to that turn
// only, and passed over quietly where they cannot be opened.

#include "modules/module_read_ahead.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "common/short_text.h"
#include "dos/dos.h"
#include "support/record_bytes.h"
#include "support/temp_folder.h"

namespace {

using renegade_test::Bytes;
using renegade::ListingLayout;
using modules::ModuleReadAhead;

class ModuleReadAheadTest : public ::testing::Test {
 protected:
  ModuleReadAheadTest()
      : dos_(std::move(*dos::Dos::Start(dos::DriveMap::Default(), folder_.path().string()))),
        data_path_(dos_->CurrentDir() + "\\") {}
  std::string HostPath(const std::string& name) const { return (folder_ / name).string(); }
  void PutFile(const std::string& name, const Bytes& bytes) const { folder_.WriteBytes(name, bytes); }

  // A listing of names; the record's FileName is the module's path in the data folder.
  void Start(const std::vector<std::string>& names, int window) {
    std::vector<renegade::DirRecord> records;
    for (const std::string& name : names) {
      records.push_back(renegade_test::RenegadeDirRecord(renegade::ListingLayout::k146, name, "", -1));
    }
    PutFile("MODS.DIR", renegade_test::Concat(records));
    ahead_.Start(std::move(*dos_->Open(data_path_ + "MODS.DIR")), 146, window);
  }
  void Before(std::int32_t index) {
    ahead_.Before(*dos_, index, [&](std::span<const std::uint8_t> bytes) -> std::optional<common::Text> {
      renegade::DirRecord record(renegade::ListingLayout::k146);
      std::copy(bytes.begin(), bytes.end(), record.bytes().begin());
      const std::string name(record.FileName().view());
      if (name.ends_with("TXT")) return std::nullopt;  // no module
      return common::Text(data_path_ + name);
    });
  }
  bool Takes(const std::string& name) { return ahead_.Take(common::Text(data_path_ + name)).has_value(); }

  support::TempFolder folder_;
  std::unique_ptr<dos::Dos> dos_;
  std::string data_path_;
  modules::ModuleReadAhead ahead_;
};

TEST_F(ModuleReadAheadTest, EachEntryGetsItsOwnModuleOnlyInItsTurn) {
  for (const char* name : {"A.MOD", "B.MOD", "D.MOD", "E.MOD"}) PutFile(name, Bytes(1087, 1));
  PutFile("LOCKED.MOD", Bytes(10, 1));
  ::chmod(HostPath("LOCKED.MOD").c_str(), 0444);
  // 0 A, 1 B, 2 NOTES.TXT (no module), 3 GONE.MOD (missing), 4 LOCKED.MOD (read-only), 5 D, 6 E
  Start({"A.MOD", "B.MOD", "NOTES.TXT", "GONE.MOD", "LOCKED.MOD", "D.MOD", "E.MOD"}, 4);

  Before(0);
  EXPECT_FALSE(Takes("B.MOD"));  // not its turn
  EXPECT_TRUE(Takes("A.MOD"));
  EXPECT_FALSE(Takes("A.MOD"));  // taken once
  Before(1);
  // Entry 1's walk asks for something else (an archive's module in temp): nothing.
  EXPECT_FALSE(Takes("TEMP.MOD"));
  Before(3);
  EXPECT_FALSE(Takes("GONE.MOD"));  // the turn opens it again and reports it
  Before(4);
  EXPECT_FALSE(Takes("LOCKED.MOD"));
  Before(5);
  EXPECT_TRUE(Takes("D.MOD"));
  Before(6);
  EXPECT_TRUE(Takes("E.MOD"));
  Before(7);  // behind the end
  EXPECT_FALSE(Takes("E.MOD"));
}

// The bytes the MOD rules read: 66,136 of a longer module, all of a shorter one.
TEST_F(ModuleReadAheadTest, BytesInTheCacheComeWithTheirFile) {
  PutFile("A.MOD", Bytes(70000, 7));
  PutFile("SHORT.MOD", Bytes(100, 8));
  Start({"A.MOD", "SHORT.MOD"}, 4);
  Before(0);
  std::optional<ModuleReadAhead::Early> early = ahead_.Take(common::Text(data_path_ + "A.MOD"));
  ASSERT_TRUE(early);
  ASSERT_TRUE(early->bytes);
  EXPECT_EQ(Bytes(early->bytes->begin(), early->bytes->end()), Bytes(66136, 7));
  Before(1);
  early = ahead_.Take(common::Text(data_path_ + "SHORT.MOD"));
  ASSERT_TRUE(early);
  ASSERT_TRUE(early->bytes);
  EXPECT_EQ(Bytes(early->bytes->begin(), early->bytes->end()), Bytes(100, 8));
}

TEST_F(ModuleReadAheadTest, WindowZeroOpensNothing) {
  PutFile("A.MOD", Bytes(1087, 1));
  Start({"A.MOD"}, 0);
  Before(0);
  EXPECT_FALSE(Takes("A.MOD"));
}

}  // namespace
