// tunelore --describe on archives crafted to escape their folder: refused whole, with one line
// and code 110, and nothing written anywhere; its scratch folder gone at the end.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "crafted_archives.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using archivers_test::CraftArj;
using archivers_test::CraftedEntry;
using archivers_test::CraftLzh;
using archivers_test::CraftZip;

// Every path below root, to see that nothing was written.
std::set<std::string> Tree(const fs::path& root) {
  // The set holds names, not contents. The tests never create victim.txt themselves, so a member
  // that got out of its folder would show up as an extra path.
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(root)) paths.insert(entry.path().string());
  return paths;
}

// Pairs an archive name with the function that builds its bytes, so that one list of entries can
// be run through each format.
struct Crafted {
  const char* name;
  std::string (*craft)(const std::vector<CraftedEntry>&);
};

TEST(DescribeArchive, CraftedArchivesAreRefusedWhole) {
  support::TempFolder folder;
  support::TempFolder scratch_parent;
  const std::string victim = (folder / "victim.txt").string();
  // The first two tricks name a target outside the unpacking folder, by full path and by "..". The
  // third uses one name twice: first with the victim's path as content and the flag set, then with
  // the text to be written. The harmless ok.mod is there to show that the good member is not used
  // either.
  const std::vector<std::vector<CraftedEntry>> tricks = {
      {{"ok.mod", "fine"}, {victim, "evil"}},
      {{"ok.mod", "fine"}, {"../victim.txt", "evil"}},
      {{"victim.txt", victim, true}, {"victim.txt", "evil"}, {"ok.mod", "fine"}},
  };
  const Crafted kinds[] = {{"SONG.ZIP", CraftZip}, {"SONG.ARJ", CraftArj}, {"SONG.LZH", CraftLzh}};
  for (const Crafted& kind : kinds) {
    for (std::size_t t = 0; t < tricks.size(); ++t) {
      SCOPED_TRACE(std::string(kind.name) + " trick " + std::to_string(t));
      folder.Write(kind.name, kind.craft(tricks[t]));
      // Taken after the archive is written, so the archive itself belongs to the expected state,
      // as do those left by earlier rounds.
      const auto before = Tree(folder.path());
      const support::ProgramRun run =
          support::RunProgram(TUNELORE_BIN, {"--describe", (folder / kind.name).string()},
                              {.cwd = folder.path(), .extra_env = {{"TMPDIR", scratch_parent.path().string()}}});
      EXPECT_EQ(run.exit_code, 110) << run.err;
      EXPECT_EQ(run.out, "");
      // With a start position of 0, rfind can match only at the very beginning, so 0 means that
      // the message starts with this text.
      EXPECT_EQ(run.err.rfind("tunelore: " + (folder / kind.name).string() + " could not be unpacked: ", 0), 0u)
          << run.err;
      EXPECT_NE(run.err.find("refused"), std::string::npos) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_EQ(Tree(folder.path()), before);
      // TMPDIR points the program here, apart from the archive's folder, so an empty tree shows
      // that the scratch folder was removed too.
      EXPECT_EQ(Tree(scratch_parent.path()), std::set<std::string>{});
    }
  }
}

// The same archives without the trick unpack; their member is looked at and is no module.
TEST(DescribeArchive, CraftedButHarmlessArchivesAreLookedInto) {
  support::TempFolder folder;
  const Crafted kinds[] = {{"SONG.ZIP", CraftZip}, {"SONG.ARJ", CraftArj}, {"SONG.LZH", CraftLzh}};
  for (const Crafted& kind : kinds) {
    SCOPED_TRACE(kind.name);
    // The text file is passed over and sub/ok.mod is chosen; the message names it OK.MOD, without
    // its folder and in upper case.
    folder.Write(kind.name, kind.craft({{"notes.txt", "read me"}, {"sub/ok.mod", "fine"}}));
    const std::string path = (folder / kind.name).string();
    const support::ProgramRun run = support::RunProgram(TUNELORE_BIN, {"--describe", path}, {.cwd = folder.path()});
    EXPECT_EQ(run.err, "tunelore: " + path + ": OK.MOD is not a module.\n");
    EXPECT_EQ(run.exit_code, 111);
    // Replaces the archive under the same name, now without a .mod member, which gives code 112
    // instead of 111.
    folder.Write(kind.name, kind.craft({{"notes.txt", "read me"}}));
    const support::ProgramRun none = support::RunProgram(TUNELORE_BIN, {"--describe", path}, {.cwd = folder.path()});
    EXPECT_EQ(none.err, "tunelore: " + path + " holds no module.\n");
    EXPECT_EQ(none.exit_code, 112);
  }
}

}  // namespace
