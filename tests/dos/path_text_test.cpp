// The path text rules every program uses: joins, last components, roots and where tunelore
// looks for a path of TUNELORE.CFG.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos_path.h"

namespace {

// A backslash goes in between the two parts unless the directory is empty or ends in a separator
// or a drive colon. "C:" + "SONG.MOD" must stay "C:SONG.MOD": with a backslash it would name the
// root of C: instead of that drive's current directory. A trailing forward slash counts as a
// separator too.
TEST(JoinDosPath, OneBackslashBetween) {
  struct Case {
    std::string dir, name, joined;
  };
  for (const Case& c : std::vector<Case>{{"C:\\TL", "backup", "C:\\TL\\backup"},
                                         {"C:\\", "backup", "C:\\backup"},
                                         {"\\", "TEMP", "\\TEMP"},
                                         {"C:", "SONG.MOD", "C:SONG.MOD"},
                                         {"", "SONG.MOD", "SONG.MOD"},
                                         {"DATA\\", "MODS.DIR", "DATA\\MODS.DIR"},
                                         {"C:/TL/", "TUNELORE.JNL", "C:/TL/TUNELORE.JNL"}})
    EXPECT_EQ(dos::JoinDosPath(c.dir, c.name), c.joined) << c.dir << " + " << c.name;
}

// The separator or colon stays with the directory, so in each row directory + last component gives
// the path back. A path ending in a separator therefore has an empty last component.
TEST(LastComponent, AfterTheLastSeparatorOrDrive) {
  struct Case {
    std::string path, last, directory;
  };
  for (const Case& c : std::vector<Case>{{"C:\\MODS\\SONG.MOD", "SONG.MOD", "C:\\MODS\\"},
                                         {"C:SONG.MOD", "SONG.MOD", "C:"},
                                         {"mods/song.mod", "song.mod", "mods/"},
                                         {"SONG.MOD", "SONG.MOD", ""},
                                         {"C:\\MODS\\", "", "C:\\MODS\\"}}) {
    EXPECT_EQ(dos::LastComponent(c.path), c.last) << c.path;
    EXPECT_EQ(dos::DirectoryPart(c.path), c.directory) << c.path;
  }
}

// A drive letter alone counts as rooted, so "D:DATA\" comes back unchanged. The unrooted rows are
// put behind the start directory's temp as plain text; ".." is not folded away.
TEST(FromTempDir, PathsWithoutDriveOrRootCountFromTemp) {
  struct Case {
    std::string path;
    bool rooted;
    std::string seen;
  };
  for (const Case& c : std::vector<Case>{{"C:\\BBS\\DATA\\", true, "C:\\BBS\\DATA\\"},
                                         {"\\BBS\\DATA\\", true, "\\BBS\\DATA\\"},
                                         {"/bbs/", true, "/bbs/"},
                                         {"D:DATA\\", true, "D:DATA\\"},
                                         {"DATA\\", false, "C:\\TL\\temp\\DATA\\"},
                                         {"..\\DATA\\", false, "C:\\TL\\temp\\..\\DATA\\"}}) {
    EXPECT_EQ(dos::IsRooted(c.path), c.rooted) << c.path;
    EXPECT_EQ(dos::FromTempDir("C:\\TL", c.path), c.seen) << c.path;
  }
  // A root already ends in a backslash, and the result must not double it before temp.
  EXPECT_EQ(dos::FromTempDir("C:\\", "DATA\\"), "C:\\temp\\DATA\\");
}

}  // namespace
