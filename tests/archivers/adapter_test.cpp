// The adapters as tunelore starts them: a DOS command tail, drives mapped by TUNELORE_DRIVES,
// Debian's archivers underneath. With TUNELORE_TEST_SERVED set, every command line goes to one
// serving adapter per kind (and environment) instead, as tunelore hands them over, and must
// come to the same: the same expectations hold for both.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string_view>

#include <unistd.h>

#include "host/file_rules.h"
#include "host/manual_clock.h"
#include "host/process.h"
#include "host/serving.h"
#include "crafted_archives.h"
#include "dos/dos.h"
#include "support/program_run.h"
#include "support/temp_folder.h"

namespace archivers_test {
namespace {
namespace fs = std::filesystem;
using support::ReadFile;
using support::WriteFile;

bool IsArchiveLimit(std::string_view entry) {
  return entry.starts_with("TUNELORE_ARCHIVE_MAX_BYTES=") || entry.starts_with("TUNELORE_ARCHIVE_MAX_ENTRIES=");
}

enum class Kind { kZip, kArj, kLzh };

const char* Program(Kind kind) {
  switch (kind) {
    case Kind::kZip:
      return PKUNZIP_BIN;
    case Kind::kArj:
      return ARJ_BIN;
    case Kind::kLzh:
      return LHARC_BIN;
  }
  return "";
}

std::string Extension(Kind kind) {
  return kind == Kind::kZip ? "ZIP" : kind == Kind::kArj ? "ARJ" : "LZH";
}

std::string Craft(Kind kind, const std::vector<CraftedEntry>& entries) {
  return kind == Kind::kZip   ? CraftZip(entries)
         : kind == Kind::kArj ? CraftArj(entries)
                              : CraftLzh(entries);
}

std::string Tool(const std::string& name) {
  const char* path = std::getenv("PATH");
  const auto found = host::FindOnPath(name, path ? path : "/usr/bin:/bin");
  if (!found) throw std::runtime_error(name + " is not installed");
  return *found;
}

// The real tools make the archive from the files in dir.
void Pack(Kind kind, const fs::path& dir, const fs::path& archive,
          const std::vector<std::string>& files) {
  std::vector<std::string> args;
  std::string tool;
  switch (kind) {
    case Kind::kZip:
      tool = "zip";
      args = {"-q", "-r", archive.string()};
      break;
    case Kind::kArj:
      tool = "arj";
      args = {"a", "-r", archive.string()};
      break;
    case Kind::kLzh:
      // By its own name: the lha alternative may point at lhasa, which cannot create archives.
      tool = "jlha";
      args = {"a", archive.string()};
      break;
  }
  args.insert(args.end(), files.begin(), files.end());
  const auto run = support::RunProgram(Tool(tool), args, {.cwd = dir});
  ASSERT_EQ(run.exit_code, 0) << tool << ": " << run.out << run.err;
  ASSERT_TRUE(fs::is_regular_file(archive));
}

// A host folder as drives C: and D:. D:\FILES holds archives, C:\TL\TEMP is the target with
// a parent and a sibling holding a file each, so a write outside it would show.
class AdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root() / "c/tl/temp");
    fs::create_directories(root() / "c/tl/sibling");
    fs::create_directories(root() / "d/files");
    WriteFile(root() / "c/tl/parent.txt", "parent");
    WriteFile(root() / "c/tl/sibling/victim.txt", "victim");
  }

  fs::path root() const { return dir_.path(); }
  fs::path target() const { return root() / "c/tl/temp"; }

  std::string PlaceArchive(Kind kind, const std::string& bytes) {
    WriteFile(root() / "d/files" / ("song." + Extension(kind)), bytes);
    return "SONG." + Extension(kind);
  }

  // The tail tunelore builds for AreaDir D:\FILES\ and TempDir C:\TL\TEMP.
  static std::vector<std::string> Tail(Kind kind, const std::string& name) {
    switch (kind) {
      case Kind::kZip:
        return {"D:\\FILES\\" + name, "C:\\TL\\TEMP"};
      case Kind::kArj:
        return {"e", "D:\\FILES\\" + name, "C:\\TL\\TEMP"};
      case Kind::kLzh:
        return {"e", "D:\\FILES\\\\" + name};
    }
    return {};
  }

  static bool Served() { return std::getenv("TUNELORE_TEST_SERVED") != nullptr; }
  // A serving adapter keeps its staging directory, hidden, from one archive to the next.
  static bool ServersStaging(const fs::directory_entry& entry) {
    return Served() && entry.is_directory() && !entry.is_symlink() &&
           entry.path().filename().string().starts_with(".unpack-");
  }

  void TearDown() override {
    if (!Served()) return;
    // A serving adapter's staging directory goes when its run ends.
    servers_.clear();
    for (const auto& entry : fs::directory_iterator(target()))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".unpack-")) << entry.path();
  }

  support::ProgramRun Run(Kind kind, const std::vector<std::string>& tail,
                      std::map<std::string, std::string> env = {}) {
    env["TUNELORE_DRIVES"] = "C=" + (root() / "c").string() + ";D=" + (root() / "d").string();
    // LHARC.EXE unpacks into the current directory, which tunelore keeps at TempDir.
    if (!Served()) return support::RunProgram(Program(kind), tail, {.cwd = target(), .extra_env = env});
    return RunServed(kind, tail, env);
  }

  support::ProgramRun RunServed(Kind kind, const std::vector<std::string>& tail,
                                const std::map<std::string, std::string>& env) {
    std::string key = Program(kind);
    std::vector<std::string_view> names;
    std::vector<std::string> added;
    for (const auto& [name, value] : env) {
      names.push_back(name);
      added.push_back(name + "=" + value);
      key += "\n" + added.back();
    }
    auto& server = servers_[key];
    if (!server) {
      host::ChildStart start;
      start.program = Program(kind);
      start.args = {std::string(host::kServeOption)};
      start.environment = host::EnvironmentOf(environ, names);
      // The limits reach a run's unpacker on its command line, as tunelore gives them.
      for (const std::string& entry : added)
        (IsArchiveLimit(entry) ? start.args : start.environment).push_back(entry);
      server = std::make_unique<host::ServedProgram>(std::move(start), 60000, clock_);
    }
    host::ServedRequest request{target().string(), {Program(kind)}};
    request.argv.insert(request.argv.end(), tail.begin(), tail.end());
    const host::ChildExit exit = server->Serve(request);
    EXPECT_TRUE(exit.started) << exit.start_errno;
    return {exit.started ? exit.exit_code : -1, "", exit.output};
  }

  // Every path below the root but the target, with its contents or link target.
  std::map<std::string, std::string> Outside() const {
    std::map<std::string, std::string> seen;
    for (auto it = fs::recursive_directory_iterator(root());
         it != fs::recursive_directory_iterator(); ++it) {
      if (it->path() == target()) {
        it.disable_recursion_pending();
        continue;
      }
      const auto rel = fs::relative(it->path(), root()).string();
      if (it->is_symlink())
        seen[rel] = "-> " + fs::read_symlink(it->path()).string();
      else if (it->is_regular_file())
        seen[rel] = ReadFile(it->path());
      else
        seen[rel] = "<dir>";
    }
    return seen;
  }

  std::vector<std::string> TargetNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(target()))
      if (!ServersStaging(entry)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  support::TempFolder dir_;
  host::ManualClock clock_;  // no time passes: a request waits for its answer
  std::map<std::string, std::unique_ptr<host::ServedProgram>> servers_;  // by program and environment
};

class RealArchiveTest : public AdapterTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(RealArchiveTest, UnpacksFlatOverwritingAndDosSeesCapitals) {
  const Kind kind = GetParam();
  const fs::path src = root() / "src";
  fs::create_directories(src / "sub");
  WriteFile(src / "song.mod", "new song");
  WriteFile(src / "README.TXT", "read me");
  WriteFile(src / "sub/inner.mod", "inner");
  const fs::path archive = root() / "d/files" / ("song." + Extension(kind));
  Pack(kind, src, archive,
       {"song.mod", "README.TXT", kind == Kind::kLzh ? "sub/inner.mod" : "sub"});
  // A read-only file of an earlier run with the same DOS name is replaced.
  WriteFile(target() / "SONG.MOD", "old song");
  fs::permissions(target() / "SONG.MOD", fs::perms::owner_read, fs::perm_options::replace);
  const auto outside = Outside();

  const auto run = Run(kind, Tail(kind, "SONG." + Extension(kind)));

  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(target() / "song.mod"), "new song");
  EXPECT_EQ(ReadFile(target() / "inner.mod"), "inner");
  // Three ordinary files and nothing else: no directory, no staging left behind.
  EXPECT_EQ(TargetNames().size(), 3u);
  for (const auto& entry : fs::directory_iterator(target()))
    EXPECT_TRUE(ServersStaging(entry) || (entry.is_regular_file() && !entry.is_symlink())) << entry.path();
  EXPECT_EQ(Outside(), outside);

  dos::DriveMap drives;
  drives.Map('C', (root() / "c").string());
  auto dos = dos::Dos::Start(drives, target().string());
  ASSERT_TRUE(dos);
  const auto found = (*dos)->Find("*.*", dos::attr::kArchive);
  ASSERT_TRUE(found);
  std::vector<std::string> names;
  for (const auto& entry : *found) names.push_back(entry.name);
  // Files unpacked within one tick of the file system's clock have no order of their own.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"INNER.MOD", "README.TXT", "SONG.MOD"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, RealArchiveTest,
                         ::testing::Values(Kind::kZip, Kind::kArj, Kind::kLzh),
                         [](const auto& info) { return Extension(info.param); });

// Crafted archives: each trick beside a harmless entry; the safe row shows the crafted bytes
// are read by the real tool.
struct CraftedCase {
  const char* label;
  Kind kind;
  std::function<std::vector<CraftedEntry>(const fs::path& root)> entries;
  bool refused;
};

std::vector<CraftedEntry> Safe(const fs::path&) {
  return {{"ok.mod", "fine"}, {"sub/deep.mod", "deep"}};
}
std::vector<CraftedEntry> Absolute(const fs::path& root) {
  return {{"ok.mod", "fine"}, {(root / "c/tl/sibling/abs.mod").string(), "evil"}};
}
std::vector<CraftedEntry> DotDot(const fs::path&) {
  return {{"ok.mod", "fine"}, {"../sibling/dotdot.mod", "evil"}, {"../victim.txt", "evil"}};
}
// A link out of the target, then a file of the same name that would be written through it.
std::vector<CraftedEntry> Link(const fs::path& root) {
  return {{"link.txt", (root / "c/tl/sibling/victim.txt").string(), true},
          {"link.txt", "evil"},
          {"ok.mod", "fine"}};
}

void PrintTo(const CraftedCase& c, std::ostream* os) { *os << c.label; }

class CraftedArchiveTest : public AdapterTest, public ::testing::WithParamInterface<CraftedCase> {};

TEST_P(CraftedArchiveTest, WritesNothingOutsideTheTarget) {
  const CraftedCase& c = GetParam();
  const std::string name = PlaceArchive(c.kind, Craft(c.kind, c.entries(root())));
  const auto outside = Outside();

  const auto run = Run(c.kind, Tail(c.kind, name));

  EXPECT_EQ(Outside(), outside);
  if (c.refused) {
    EXPECT_NE(run.exit_code, 0);
    EXPECT_NE(run.err.find("refused"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(TargetNames(), std::vector<std::string>{});
  } else {
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(TargetNames(), (std::vector<std::string>{"deep.mod", "ok.mod"}));
  }
}

INSTANTIATE_TEST_SUITE_P(Tricks, CraftedArchiveTest,
                         ::testing::Values(CraftedCase{"ZipSafe", Kind::kZip, Safe, false},
                                           CraftedCase{"ZipAbsolute", Kind::kZip, Absolute, true},
                                           CraftedCase{"ZipDotDot", Kind::kZip, DotDot, true},
                                           CraftedCase{"ZipLink", Kind::kZip, Link, true},
                                           CraftedCase{"ArjSafe", Kind::kArj, Safe, false},
                                           CraftedCase{"ArjAbsolute", Kind::kArj, Absolute, true},
                                           CraftedCase{"ArjDotDot", Kind::kArj, DotDot, true},
                                           CraftedCase{"ArjLink", Kind::kArj, Link, true},
                                           CraftedCase{"LzhSafe", Kind::kLzh, Safe, false},
                                           CraftedCase{"LzhAbsolute", Kind::kLzh, Absolute, true},
                                           CraftedCase{"LzhDotDot", Kind::kLzh, DotDot, true},
                                           CraftedCase{"LzhLink", Kind::kLzh, Link, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// ARJ keeps hard links as links of its own kind; the real arj makes one here.
TEST_F(AdapterTest, RefusesArjHardLink) {
  const fs::path src = root() / "src";
  fs::create_directories(src);
  WriteFile(src / "song.mod", "song");
  fs::create_hard_link(src / "song.mod", src / "copy.mod");
  Pack(Kind::kArj, src, root() / "d/files/song.arj", {"song.mod", "copy.mod"});

  const auto run = Run(Kind::kArj, Tail(Kind::kArj, "SONG.ARJ"));

  EXPECT_NE(run.exit_code, 0);
  EXPECT_NE(run.err.find("refused"), std::string::npos) << run.err;
  EXPECT_EQ(TargetNames(), std::vector<std::string>{});
}

// Where the kernel offers Landlock, the adapter and the archiver it starts can write only in
// the target: an archiver that tries to create a file beside it is stopped by the kernel.
TEST_F(AdapterTest, AnArchiverThatWritesElsewhereIsStopped) {
  if (!host::FileRulesOffered()) GTEST_SKIP() << "the kernel offers no Landlock; the adapters run unconfined";
  fs::create_directories(root() / "tools");
  fs::create_symlink(ESCAPE_CHILD_BIN, root() / "tools/arj");
  const std::string name = PlaceArchive(Kind::kArj, CraftArj({{"song.mod", "tune"}}));
  const auto before = Outside();

  const auto run = Run(Kind::kArj, Tail(Kind::kArj, name),
                       {{"PATH", (root() / "tools").string()},
                        {"TUNELORE_ESCAPE_TO", (root() / "c/tl/sibling/escaped.txt").string()}});

  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Outside(), before);
  EXPECT_EQ(ReadFile(target() / "WITNESS.MOD"), "refused: Permission denied");
}

enum class Failure { kMissingArchive, kCutShort, kBadData, kNoFile, kNoArchiver, kShortTail };

struct FailureCase {
  Kind kind;
  Failure failure;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << Extension(c.kind) << " case " << static_cast<int>(c.failure);
}

class FailureTest : public AdapterTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, EndsNonZeroWithOneLine) {
  const auto [kind, failure] = GetParam();
  const std::string song = "0123456789abcdef";
  std::string bytes = Craft(kind, {{"song.mod", song}});
  if (failure == Failure::kCutShort) bytes.resize(bytes.size() / 2);
  if (failure == Failure::kBadData) bytes[bytes.find(song) + 3] ^= 0x55;
  if (failure == Failure::kNoFile) bytes = Craft(kind, {});
  std::string name = PlaceArchive(kind, bytes);
  if (failure == Failure::kMissingArchive) name = "NONE." + Extension(kind);
  auto tail = Tail(kind, name);
  if (failure == Failure::kShortTail) tail.pop_back();
  std::map<std::string, std::string> env;
  if (failure == Failure::kNoArchiver) env["PATH"] = (root() / "nothing").string();

  const auto run = Run(kind, tail, env);

  EXPECT_NE(run.exit_code, 0);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.err.back(), '\n');
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(TargetNames(), std::vector<std::string>{});
}

std::vector<FailureCase> AllFailures() {
  std::vector<FailureCase> cases;
  for (Kind kind : {Kind::kZip, Kind::kArj, Kind::kLzh})
    for (Failure f : {Failure::kMissingArchive, Failure::kCutShort, Failure::kBadData,
                      Failure::kNoFile, Failure::kNoArchiver, Failure::kShortTail})
      // ZIP and LZH are unpacked in the adapter itself; only ARJ needs a tool on PATH.
      if (f != Failure::kNoArchiver || kind == Kind::kArj) cases.push_back({kind, f});
  return cases;
}

std::string FailureName(const ::testing::TestParamInfo<FailureCase>& info) {
  static const char* const kNames[] = {"MissingArchive", "CutShort",   "BadData",
                                       "NoFile",         "NoArchiver", "ShortTail"};
  return Extension(info.param.kind) + kNames[static_cast<int>(info.param.failure)];
}

INSTANTIATE_TEST_SUITE_P(Cases, FailureTest, ::testing::ValuesIn(AllFailures()), FailureName);

// Hidden in DOS terms: tunelore would never find or delete them, so they stay behind.
TEST_P(RealArchiveTest, LeavesDotNamedMembersOut) {
  const Kind kind = GetParam();
  const fs::path src = root() / "src";
  fs::create_directories(src / "sub");
  WriteFile(src / "song.mod", "song");
  WriteFile(src / ".hidden.mod", "hidden");
  WriteFile(src / "sub/.profile", "hidden too");
  // Debian's arj never ends when it packs or unpacks a dot-named file; see the crafted test.
  if (kind == Kind::kArj) return;
  std::vector<std::string> files{"song.mod", kind == Kind::kLzh ? "sub/.profile" : "sub"};
  files.push_back(".hidden.mod");
  Pack(kind, src, root() / "d/files" / ("song." + Extension(kind)), files);

  const auto run = Run(kind, Tail(kind, "SONG." + Extension(kind)));

  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(TargetNames(), std::vector<std::string>{"song.mod"});
}

// Debian's arj spins for ever on such a member, so ARJ archives holding one are refused.
TEST_F(AdapterTest, LeavesCraftedDotNamedMembersOut) {
  for (Kind kind : {Kind::kZip, Kind::kArj, Kind::kLzh}) {
    const std::string name = PlaceArchive(
        kind, Craft(kind, {{".hidden.mod", "h"}, {"ok.mod", "fine"}, {"sub/.x.mod", "h"}}));
    const auto run = Run(kind, Tail(kind, name));
    if (kind == Kind::kArj) {
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_NE(run.err.find("starting with a dot"), std::string::npos) << run.err;
      EXPECT_EQ(TargetNames(), std::vector<std::string>{});
    } else {
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(TargetNames(), std::vector<std::string>{"ok.mod"}) << Extension(kind);
    }
    fs::remove(target() / "ok.mod");
  }
}

// Three entries of 100 bytes against limits set around them: the exact fit passes, one less
// is refused before anything is written.
struct LimitCase {
  Kind kind;
  const char* max_bytes;
  const char* max_entries;
  const char* refusal;  // what the message says, or nullptr when it unpacks
};

class LimitTest : public AdapterTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(LimitTest, DeclaredSizeAndCount) {
  const LimitCase& c = GetParam();
  const std::string data(100, 'x');
  const std::string name =
      PlaceArchive(c.kind, Craft(c.kind, {{"a.mod", data}, {"b.mod", data}, {"c.mod", data}}));
  std::map<std::string, std::string> env;
  if (c.max_bytes) env["TUNELORE_ARCHIVE_MAX_BYTES"] = c.max_bytes;
  if (c.max_entries) env["TUNELORE_ARCHIVE_MAX_ENTRIES"] = c.max_entries;

  const auto run = Run(c.kind, Tail(c.kind, name), env);

  if (c.refusal == nullptr) {
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(TargetNames().size(), 3u);
  } else {
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
    EXPECT_EQ(TargetNames(), std::vector<std::string>{});
  }
}

std::vector<LimitCase> AllLimits() {
  std::vector<LimitCase> cases;
  for (Kind kind : {Kind::kZip, Kind::kArj, Kind::kLzh}) {
    cases.push_back({kind, "300", "3", nullptr});
    cases.push_back({kind, "299", nullptr, "more than 299 bytes"});
    cases.push_back({kind, nullptr, "2", "more than 2 entries"});
    cases.push_back({kind, "0", nullptr, "TUNELORE_ARCHIVE_MAX_BYTES is \"0\""});
    cases.push_back({kind, nullptr, "ten", "TUNELORE_ARCHIVE_MAX_ENTRIES is \"ten\""});
  }
  return cases;
}

// A name of its own for each case: ctest runs the cases by the names it found at build time.
std::string LimitName(const ::testing::TestParamInfo<LimitCase>& info) {
  static const char* const kNames[] = {"ExactFit", "OneByteOver", "OneEntryOver", "ZeroBytes", "WordForCount"};
  return Extension(info.param.kind) + kNames[info.index % std::size(kNames)];
}

INSTANTIATE_TEST_SUITE_P(Limits, LimitTest, ::testing::ValuesIn(AllLimits()), LimitName);

// A run's unpacker keeps to the limits on its command line: those its environment holds are
// not its to use.
TEST_F(AdapterTest, AServedRunTakesItsLimitsFromItsCommandLine) {
  const std::string data(100, 'x');
  const std::string name = PlaceArchive(Kind::kZip, Craft(Kind::kZip, {{"a.mod", data}, {"b.mod", data}}));
  host::ChildStart start;
  start.program = Program(Kind::kZip);
  start.environment = host::EnvironmentOf(environ, {"TUNELORE_DRIVES", "TUNELORE_ARCHIVE_MAX_BYTES",
                                                    "TUNELORE_ARCHIVE_MAX_ENTRIES"});
  start.environment.push_back("TUNELORE_DRIVES=C=" + (root() / "c").string() + ";D=" + (root() / "d").string());
  start.environment.push_back("TUNELORE_ARCHIVE_MAX_ENTRIES=1");
  start.args = {std::string(host::kServeOption), "TUNELORE_ARCHIVE_MAX_BYTES=199"};
  host::ServedProgram served(start, 60000, clock_);
  host::ServedRequest request{target().string(), {Program(Kind::kZip)}};
  for (const std::string& word : Tail(Kind::kZip, name)) request.argv.push_back(word);

  const host::ChildExit refused = served.Serve(request);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.output, "PKUNZIP.EXE: D:\\FILES\\SONG.ZIP: refused, it unpacks to more than 199 bytes\n");
  EXPECT_FALSE(fs::exists(target() / "a.mod"));

  start.args.back() = "TUNELORE_ARCHIVE_MAX_BYTES=200";
  host::ServedProgram second(start, 60000, clock_);
  const host::ChildExit unpacked = second.Serve(request);
  EXPECT_EQ(unpacked.exit_code, 0) << unpacked.output;
  EXPECT_EQ(ReadFile(target() / "a.mod"), data);
  EXPECT_EQ(ReadFile(target() / "b.mod"), data);
}

// Declared sizes can lie: a ZIP whose directory says each entry unpacks to one byte is
// still stopped by what arrives.
TEST_F(AdapterTest, LyingZipSizesAreCaughtWhileUnpacking) {
  const std::string data(100, 'x');
  std::string bytes = CraftZip({{"a.mod", data}, {"b.mod", data}, {"c.mod", data}});
  // The uncompressed size sits 24 bytes into each central directory entry.
  for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
       at = bytes.find("PK\x01\x02", at + 1))
    bytes.replace(at + 24, 4, std::string("\x01\0\0\0", 4));
  const std::string name = PlaceArchive(Kind::kZip, bytes);

  const auto run = Run(Kind::kZip, Tail(Kind::kZip, name), {{"TUNELORE_ARCHIVE_MAX_BYTES", "250"}});

  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(TargetNames(), std::vector<std::string>{});
}

}  // namespace
}  // namespace archivers_test
