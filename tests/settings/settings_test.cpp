/*
 * Hands settings::Read small environments built in each test and compares the fields it returns. A
 * value that cannot be used does not stop the read: the settings still come back, and the fault
 * waits until ProblemOf is asked about that variable. So the tests look at two things, the value a
 * field ends up with and the text ProblemOf gives for a list of variables.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The strings and the pointer array are both gone when this returns, so the settings must not
// point into them: the tests look at the fields afterwards.
settings::Settings ReadOf(std::vector<std::string> entries) {
  std::vector<const char*> environment;
  for (const std::string& entry : entries) environment.push_back(entry.c_str());
  // Read gets no count, so the null pointer marks the end, as in the environment of a C program.
  environment.push_back(nullptr);
  return settings::Read(environment.data());
}

TEST(Settings, NothingSetGivesTheDefaults) {
  // TUNELORE_LOGX starts with TUNELORE_LOG; a reader comparing only the start of the name would
  // set log here.
  const settings::Settings read = ReadOf({"HOME=/root", "TUNELORE_LOGX=1"});
  EXPECT_EQ(read.drives, "");
  EXPECT_EQ(read.log, std::nullopt);
  EXPECT_EQ(read.extended_lines, "");
  EXPECT_EQ(read.backup_generations, 5);
  EXPECT_EQ(read.read_ahead_window, 32);
  EXPECT_EQ(read.archive_limits.max_bytes, 256u << 20);
  EXPECT_EQ(read.archive_limits.max_entries, 10000u);
  EXPECT_EQ(read.archive_seconds, 600u);
  EXPECT_EQ(read.term, "");
  EXPECT_EQ(read.path, "/usr/bin:/bin");
  EXPECT_TRUE(read.problems.empty());
}

TEST(Settings, TextsAsTheyAreSet) {
  const settings::Settings read =
      ReadOf({"TUNELORE_DRIVES=C=/srv/dos;D=/cd", "TUNELORE_LOG=", "TUNELORE_EXTENDED_LINES=9", "TERM=xterm",
              "PATH=/opt/bin"});
  EXPECT_EQ(read.drives, "C=/srv/dos;D=/cd");
  // Set but empty is "", which differs from the nullopt of a variable that is not set.
  EXPECT_EQ(read.log, "");
  EXPECT_EQ(read.extended_lines, "9");
  EXPECT_EQ(read.term, "xterm");
  EXPECT_EQ(read.path, "/opt/bin");
}

TEST(Settings, CountsAreWholeNumbersUpToTheMost) {
  // "032" is decimal: as octal it would give 26. Since 32 is also the default, the check for no
  // problem is what shows that "032" was accepted.
  for (const auto& [text, value] : std::vector<std::pair<std::string, int>>{{"0", 0}, {"032", 32}, {"256", 256}}) {
    const settings::Settings read = ReadOf({"TUNELORE_READ_AHEAD=" + text});
    EXPECT_EQ(read.read_ahead_window, value) << text;
    EXPECT_EQ(read.ProblemOf({settings::kReadAhead}), std::nullopt) << text;
  }
  // 257 is one above the most, and 99999999999 does not fit in 32 bits. Each of these leaves the
  // default of 32 in place.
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
  // The last value has 20 digits and is above 18446744073709551615, the most that 64 bits hold, so
  // it must be refused and not wrapped.
  for (const char* bad : {"0", "", "-5", "12k", "99999999999999999999"}) {
    EXPECT_EQ(ReadOf({std::string("TUNELORE_ARCHIVE_MAX_BYTES=") + bad}).ProblemOf({settings::kArchiveMaxBytes}),
              std::string("TUNELORE_ARCHIVE_MAX_BYTES is \"") + bad + "\", not a whole number above 0")
        << bad;
    EXPECT_EQ(ReadOf({std::string("TUNELORE_ARCHIVE_SECONDS=") + bad}).ProblemOf({settings::kArchiveSeconds}),
              std::string("TUNELORE_ARCHIVE_SECONDS is \"") + bad + "\", not a whole number above 0")
        << bad;
  }
}

TEST(Settings, ProblemsInTheOrderAskedAndOnlyOfThoseAsked) {
  const settings::Settings read = ReadOf({"TUNELORE_ARCHIVE_MAX_ENTRIES=0", "TUNELORE_READ_AHEAD=x"});
  EXPECT_EQ(read.ProblemOf({settings::kBackupGenerations}), std::nullopt);
  // Both variables are wrong. The same settings asked in the other order give the other text, so
  // the order of the question decides, not that of the environment.
  EXPECT_EQ(read.ProblemOf({settings::kArchiveMaxEntries, settings::kReadAhead}),
            "TUNELORE_ARCHIVE_MAX_ENTRIES is \"0\", not a whole number above 0");
  EXPECT_EQ(read.ProblemOf({settings::kReadAhead, settings::kArchiveMaxEntries}),
            "TUNELORE_READ_AHEAD must be a whole number from 0 to 256");
}

}  // namespace
