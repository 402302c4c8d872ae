/*
 * Checks how environment entries become a Settings value: the defaults, the accepted spellings and
 * the problem texts for refused values. ReadOf turns a list of NAME=value strings into the
 * null-ended pointer array that settings::Read takes, so the tests do not depend on the real
 * environment. A refused value does not stop the reading: the tests find the default in its place
 * and ask ProblemOf, with the names they care about, for the message. One test also holds the
 * setting names against the reference list in common.
 */
#include "settings/settings.h"

#include "common/reference.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The pointers lead into entries, which is gone once this returns, so the Settings handed back
// must not refer to those strings.
settings::Settings ReadOf(std::vector<std::string> entries) {
  std::vector<const char*> environment;
  for (const std::string& entry : entries) environment.push_back(entry.c_str());
  // The null pointer marks the end of the array, as in a process environment; with no entries it
  // is the only element.
  environment.push_back(nullptr);
  return settings::Read(environment.data());
}

TEST(Settings, NothingSetGivesTheDefaults) {
  // TUNELORE_LOGX begins like TUNELORE_LOG but is another name, so the log must keep its default.
  const settings::Settings read = ReadOf({"HOME=/root", "TUNELORE_LOGX=1"});
  EXPECT_EQ(read.drives.Root('C'), "/");
  EXPECT_EQ(read.drives.Root('D'), std::nullopt);
  EXPECT_EQ(read.log, "TUNELORE.LOG");
  EXPECT_EQ(read.extended_lines, std::nullopt);
  EXPECT_EQ(read.backup_generations, 5);
  EXPECT_EQ(read.read_ahead_window, 32);
  // 256 << 20 is 268,435,456 bytes, or 256 MiB.
  EXPECT_EQ(read.archive_limits.max_bytes, 256u << 20);
  EXPECT_EQ(read.archive_limits.max_entries, 10000u);
  EXPECT_EQ(read.archive_seconds, 600u);
  EXPECT_EQ(read.term, "");
  EXPECT_EQ(read.path, "/usr/bin:/bin");
  EXPECT_TRUE(read.problems.empty());
}

TEST(Settings, ValuesAsTheyAreSet) {
  // An empty TUNELORE_LOG counts as unset and gives the default file name; it does not turn the
  // log off. Drive letters are looked up in either case, so 'd' finds D.
  const settings::Settings read =
      ReadOf({"TUNELORE_DRIVES=C=/srv/dos;D=/cd", "TUNELORE_LOG=", "TUNELORE_EXTENDED_LINES=9", "TERM=xterm",
              "PATH=/opt/bin"});
  EXPECT_EQ(read.drives.Root('C'), "/srv/dos");
  EXPECT_EQ(read.drives.Root('d'), "/cd");
  EXPECT_EQ(read.drives.Root('E'), std::nullopt);
  EXPECT_EQ(read.log, "TUNELORE.LOG");
  EXPECT_EQ(read.extended_lines, 9);
  EXPECT_EQ(read.term, "xterm");
  EXPECT_EQ(read.path, "/opt/bin");
  EXPECT_TRUE(read.problems.empty());
}

TEST(Settings, DrivesMapLettersToHostFolders) {
  // Spaces around letters and folders are dropped, the empty entry between the two semicolons is
  // skipped, and the closing slash of a folder is removed.
  const settings::Settings read = ReadOf({"TUNELORE_DRIVES= C=/home/sysop/dos/ ;;d = /srv/cdrom"});
  EXPECT_EQ(read.drives.Root('c'), "/home/sysop/dos");
  EXPECT_EQ(read.drives.Root('D'), "/srv/cdrom");
  EXPECT_EQ(read.drives.Root('E'), std::nullopt);
  // A value of spaces alone counts as no map, so C stays at the host's root.
  EXPECT_EQ(ReadOf({"TUNELORE_DRIVES=  "}).drives.Root('C'), "/");
  // One bad entry refuses the whole map: "C=/x;D" leaves C at "/", not at "/x". The others lack a
  // folder, or name the drive by two letters or a digit.
  for (const char* bad : {"C", "CC=/x", "1=/x", "C=", "C=/x;D"}) {
    const settings::Settings wrong = ReadOf({std::string("TUNELORE_DRIVES=") + bad});
    EXPECT_EQ(wrong.ProblemOf({settings::kDrives}), "TUNELORE_DRIVES is not a valid drive map") << bad;
    EXPECT_EQ(wrong.drives.Root('C'), "/") << bad;
  }
}

TEST(Settings, TheLogIsAPathOrOff) {
  EXPECT_EQ(ReadOf({"TUNELORE_LOG=offline.log"}).log, "offline.log");
  EXPECT_EQ(ReadOf({"TUNELORE_LOG=/var/log/tunelore.log"}).log, "/var/log/tunelore.log");
  EXPECT_EQ(ReadOf({"TUNELORE_LOG=C:\\LOGS\\RUN.LOG"}).log, "C:\\LOGS\\RUN.LOG");
  // The word is matched in any mix of upper and lower case, and only as a whole: "of" and "offf"
  // below are file names.
  for (const char* off : {"off", "OFF", "Off", "oFf"}) EXPECT_EQ(ReadOf({std::string("TUNELORE_LOG=") + off}).log, std::nullopt) << off;
  EXPECT_EQ(ReadOf({"TUNELORE_LOG=of"}).log, "of");
  EXPECT_EQ(ReadOf({"TUNELORE_LOG=offf"}).log, "offf");
}

TEST(Settings, ExtendedLinesAreFourOrNine) {
  EXPECT_EQ(ReadOf({"TUNELORE_EXTENDED_LINES=4"}).extended_lines, 4);
  EXPECT_EQ(ReadOf({"TUNELORE_EXTENDED_LINES="}).extended_lines, std::nullopt);
  EXPECT_TRUE(ReadOf({"TUNELORE_EXTENDED_LINES="}).problems.empty());
  // The text itself must be 4 or 9. "04" and " 9" are refused although they would parse as allowed
  // numbers.
  for (const char* bad : {"nine", "5", "04", " 9", "9 "}) {
    const settings::Settings read = ReadOf({std::string("TUNELORE_EXTENDED_LINES=") + bad});
    EXPECT_EQ(read.extended_lines, std::nullopt) << bad;
    EXPECT_EQ(read.ProblemOf({settings::kExtendedLines}),
              std::string("TUNELORE_EXTENDED_LINES is \"") + bad + "\", where it may be 4 or 9")
        << bad;
  }
}

TEST(Settings, CountsAreWholeNumbersUpToTheMost) {
  // Leading zeros are allowed and do not mean octal: "032" is 32, not 26. Both ends of the range,
  // 0 and 256, are accepted.
  for (const auto& [text, value] : std::vector<std::pair<std::string, int>>{{"0", 0}, {"032", 32}, {"256", 256}}) {
    const settings::Settings read = ReadOf({"TUNELORE_READ_AHEAD=" + text});
    EXPECT_EQ(read.read_ahead_window, value) << text;
    EXPECT_EQ(read.ProblemOf({settings::kReadAhead}), std::nullopt) << text;
  }
  // An empty value is an error here, unlike for the extended lines. The last text is too large for
  // a 32-bit int and must be refused, not wrapped into the range.
  for (const char* bad : {"", "257", "-1", "1x", "1000", " 8", "99999999999"}) {
    const settings::Settings read = ReadOf({std::string("TUNELORE_READ_AHEAD=") + bad});
    EXPECT_EQ(read.ProblemOf({settings::kReadAhead}), "TUNELORE_READ_AHEAD must be a whole number from 0 to 256") << bad;
    EXPECT_EQ(read.read_ahead_window, 32) << bad;
  }
  EXPECT_EQ(ReadOf({"TUNELORE_BACKUP_GENERATIONS=999"}).backup_generations, 999);
  EXPECT_EQ(ReadOf({"TUNELORE_BACKUP_GENERATIONS=1000"}).ProblemOf({settings::kBackupGenerations}),
            "TUNELORE_BACKUP_GENERATIONS must be a whole number from 0 to 999");
}

TEST(Settings, ArchiveLimitsAreWholeNumbersAboveZero) {
  const settings::Settings read =
      ReadOf({"TUNELORE_ARCHIVE_MAX_BYTES=1024", "TUNELORE_ARCHIVE_MAX_ENTRIES=3", "TUNELORE_ARCHIVE_SECONDS=2"});
  EXPECT_EQ(read.archive_limits.max_bytes, 1024u);
  EXPECT_EQ(read.archive_limits.max_entries, 3u);
  EXPECT_EQ(read.archive_seconds, 2u);
  // The last text lies beyond the 64-bit range, whose top is about 1.8 * 10^19, so it must fail as
  // too large. Signs, spaces and unit letters are refused as well, and the message quotes the text
  // as it was given.
  for (const char* bad : {"0", "", "-5", "+5", " 5", "12k", "99999999999999999999"}) {
    EXPECT_EQ(ReadOf({std::string("TUNELORE_ARCHIVE_MAX_BYTES=") + bad}).ProblemOf({settings::kArchiveMaxBytes}),
              std::string("TUNELORE_ARCHIVE_MAX_BYTES is \"") + bad + "\", not a whole number above 0")
        << bad;
    EXPECT_EQ(ReadOf({std::string("TUNELORE_ARCHIVE_SECONDS=") + bad}).ProblemOf({settings::kArchiveSeconds}),
              std::string("TUNELORE_ARCHIVE_SECONDS is \"") + bad + "\", not a whole number above 0")
        << bad;
  }
}

TEST(Settings, ProblemsInTheOrderAskedAndOnlyOfThoseAsked) {
  // Both settings are wrong here, and the environment is the same for all three questions, so a
  // different answer can only come from the names asked for.
  const settings::Settings read = ReadOf({"TUNELORE_ARCHIVE_MAX_ENTRIES=0", "TUNELORE_READ_AHEAD=x"});
  EXPECT_EQ(read.ProblemOf({settings::kBackupGenerations}), std::nullopt);
  // The first name in the list that has a problem decides the answer; swapping the two names below
  // swaps the message.
  EXPECT_EQ(read.ProblemOf({settings::kArchiveMaxEntries, settings::kReadAhead}),
            "TUNELORE_ARCHIVE_MAX_ENTRIES is \"0\", not a whole number above 0");
  EXPECT_EQ(read.ProblemOf({settings::kReadAhead, settings::kArchiveMaxEntries}),
            "TUNELORE_READ_AHEAD must be a whole number from 0 to 256");
}

// The names read are the names the programs document, and every documented one is read.
TEST(Settings, ReadsTheDocumentedSettings) {
  std::vector<std::string_view> documented;
  for (const common::ReferenceEntry& entry : common::AllSettings()) documented.push_back(entry.name);
  // Comparing vectors checks order and count too, so a setting added to the reference list needs
  // its constant at the same place here.
  EXPECT_EQ(documented, (std::vector<std::string_view>{settings::kDrives, settings::kExtendedLines,
                                                       settings::kBackupGenerations, settings::kLog,
                                                       settings::kArchiveMaxBytes, settings::kArchiveMaxEntries,
                                                       settings::kArchiveSeconds, settings::kReadAhead,
                                                       settings::kSongLengths, settings::kTempFolder}));
}

}  // namespace

// TMPDIR is taken where it is an absolute path; anything else leaves /tmp.
TEST(Settings, TempFolderIsAnAbsolutePath) {
  // A relative folder and an empty value are passed over without failing, and both give the same
  // result as no TMPDIR at all.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "/tmp"},
      {{"TMPDIR=/var/tmp"}, "/var/tmp"},
      {{"TMPDIR=scratch"}, "/tmp"},
      {{"TMPDIR="}, "/tmp"},
  };
  for (const auto& [entries, folder] : cases) EXPECT_EQ(ReadOf(entries).temp_folder, folder);
}
