// What the backup's generations and its identity check need of the layer: which file a path
// names, moving a file into another folder, removing an empty folder.

#include "dos_fixture.h"

namespace {

using dos::DosError;

// The tests set up files on the host, act on them through DOS paths, and check both the error code
// and what is left on the host. They cover file identity, renaming between folders and removing
// folders, and the steps within a test build on each other.
class MoveTest : public dos_test::DosTest {};

TEST_F(MoveTest, IdentityIsTheFileWhateverPathLeadsToIt) {
  root.Write("data/MODS.DIR", "listing");
  root.Write("data/OTHER.DIR", "listing");
  ASSERT_EQ(dos->MakeDir("C:\\BACKUP"), DosError::kNone);
  const auto listing = dos->Identity("C:\\DATA\\MODS.DIR");
  ASSERT_TRUE(listing.ok());
  // The second path climbs twice from C:\BACKUP: the first step reaches the root, the second stays
  // there.
  for (const char* same : {"\\data\\mods.dir", "C:\\BACKUP\\..\\..\\DATA\\MODS.DIR", "DATA/./MODS.DIR"}) {
    const auto other = dos->Identity(same);
    ASSERT_TRUE(other.ok()) << same;
    EXPECT_EQ(*other, *listing) << same;
  }
  // Both files hold the same text, so identity cannot come from the content.
  EXPECT_NE(*dos->Identity("C:\\DATA\\OTHER.DIR"), *listing);
  // A missing last name and a missing folder give different errors.
  EXPECT_EQ(dos->Identity("C:\\DATA\\NONE.DIR").error(), DosError::kFileNotFound);
  EXPECT_EQ(dos->Identity("C:\\NONE\\MODS.DIR").error(), DosError::kPathNotFound);
}

TEST_F(MoveTest, RenameMovesIntoAnotherFolderAndNeverReplaces) {
  root.Write("backup/MODS.DIR", "old copy");
  root.Write("backup/KEPT.DIR", "kept");
  ASSERT_EQ(dos->MakeDir("C:\\BACKUP\\20261224.001"), DosError::kNone);
  EXPECT_EQ(dos->Rename("C:\\BACKUP\\MODS.DIR", "C:\\BACKUP\\20261224.001\\MODS.DIR"), DosError::kNone);
  EXPECT_FALSE(root.Exists("backup/MODS.DIR"));
  EXPECT_EQ(root.Read("backup/20261224.001/MODS.DIR"), "old copy");
  // The layer's own listing of the folder knows at once.
  EXPECT_EQ(ReadAll("C:\\BACKUP\\20261224.001\\MODS.DIR"), "old copy");

  struct Case {
    const char* from;
    const char* to;
    DosError error;
  };
  // The first case needs the move above: its target is now taken, so the rename is refused and
  // both files must keep their content.
  const Case refused[] = {
      {"C:\\BACKUP\\KEPT.DIR", "C:\\BACKUP\\20261224.001\\MODS.DIR", DosError::kAccessDenied},
      {"C:\\BACKUP\\NONE.DIR", "C:\\BACKUP\\X.DIR", DosError::kFileNotFound},
      {"C:\\BACKUP\\KEPT.DIR", "C:\\NONE\\KEPT.DIR", DosError::kPathNotFound},
  };
  for (const Case& c : refused) EXPECT_EQ(dos->Rename(c.from, c.to), c.error) << c.from << " -> " << c.to;
  EXPECT_EQ(root.Read("backup/KEPT.DIR"), "kept");
  EXPECT_EQ(root.Read("backup/20261224.001/MODS.DIR"), "old copy");
}

TEST_F(MoveTest, RemoveDirTakesOnlyAnEmptyFolder) {
  root.Write("backup/20261224.001/MODS.DIR", "copy");
  EXPECT_EQ(dos->RemoveDir("C:\\BACKUP\\20261224.001"), DosError::kAccessDenied);
  // Once its only file is gone, the same call that was refused succeeds.
  ASSERT_EQ(dos->Delete("C:\\BACKUP\\20261224.001\\MODS.DIR"), DosError::kNone);
  EXPECT_EQ(dos->RemoveDir("C:\\BACKUP\\20261224.001"), DosError::kNone);
  EXPECT_FALSE(root.Exists("backup/20261224.001"));
  // The folder no longer exists, so a second removal reports a missing path, not denied access.
  EXPECT_EQ(dos->RemoveDir("C:\\BACKUP\\20261224.001"), DosError::kPathNotFound);
  EXPECT_EQ(dos->SyncDir("C:\\BACKUP"), DosError::kNone);
}

}  // namespace
