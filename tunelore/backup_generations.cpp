#include "tunelore/backup_generations.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "common/whole_number.h"
#include "dos/dos_path.h"
#include "tunelore/color_write.h"
#include "tunelore/orderly_stop.h"

namespace tunelore {

namespace {

// YYYYMMDD.NNN: the only folders inside BackupDir that generations count or remove.
bool IsGenerationName(std::string_view name) {
  return name.size() == 12 && name[8] == '.' && common::WholeNumber(name.substr(0, 8)) &&
         common::WholeNumber(name.substr(9));
}

std::vector<std::string> Generations(Program& program, std::string_view pattern) {
  const Text search(dos::JoinDosPath(program.paths.backup_dir.view(), pattern));
  auto found = program.dos.Find(search.view(), dos::attr::kDirectory);
  if (!found) dos::CheckIo(found.error(), "searching", search);
  std::vector<std::string> names;
  for (const dos::DirEntry& entry : *found)
    // A link is never followed: it counts as no generation and stays as it is.
    if ((entry.attributes & dos::attr::kDirectory) && !entry.foreign && IsGenerationName(entry.name))
      names.push_back(entry.name);
  return names;  // in name order, which is the order they were made in
}

// True when the copy holds other bytes than the source, or cannot be read to tell.
bool Differs(Program& program, const BackupPair& pair) {
  auto source = program.dos.Open(pair.source.view());
  auto copy = program.dos.Open(pair.copy.view());
  if (!source) return false;  // the copy step reports the missing source; nothing to keep
  if (!copy) return true;
  auto source_size = source->Size();
  auto copy_size = copy->Size();
  if (!source_size || !copy_size || *source_size != *copy_size) return true;
  std::array<std::uint8_t, 4096> a;
  std::array<std::uint8_t, 4096> b;
  for (std::uint64_t offset = 0; offset < *source_size; offset += a.size()) {
    auto read_a = source->ReadAt(offset, a);
    auto read_b = copy->ReadAt(offset, b);
    if (!read_a || !read_b || *read_a != *read_b) return true;
    if (!std::equal(a.begin(), a.begin() + *read_a, b.begin())) return true;
  }
  return false;
}

std::string GenerationName(const char* date, int number) {
  char name[32];  // room for any int, so the date is never cut
  std::snprintf(name, sizeof name, "%s.%03d", date, number);
  return name;
}

bool RemoveGeneration(Program& program, const Text& folder);

// Today's generations are numbered 1 to 999. When the last number is taken, the oldest
// generation makes way if every number is in use, and today's are numbered again from 1 in
// their order, so the next one has a number and every name still sorts as it was made.
int MakeWay(Program& program, const char* date, std::vector<std::string> todays) {
  const Text backup = program.paths.backup_dir;
  if (static_cast<int>(todays.size()) >= settings::kMostGenerations) {
    if (!RemoveGeneration(program, Text(dos::JoinDosPath(backup.view(), todays.front()))))
      StopWithOwnMessage(program, "^12Error!^04  Every generation number of today is taken in ^12" + backup.str() +
                                      "^04 and the oldest generation cannot make way: remove today's generations by hand.");
    todays.erase(todays.begin());
  }
  int number = 0;
  for (const std::string& name : todays) {
    const std::string renumbered = GenerationName(date, ++number);
    if (renumbered == name) continue;
    const Text from(dos::JoinDosPath(backup.view(), name));
    dos::CheckIo(program.dos.RenameDir(from.view(), dos::JoinDosPath(backup.view(), renumbered)), "renaming", from);
  }
  return number + 1;
}

Text NewGenerationFolder(Program& program) {
  const dos::Dos::Date today = program.dos.Today();
  char date[16];
  std::snprintf(date, sizeof date, "%04d%02d%02d", today.year % 10000, today.month, today.day);
  const std::vector<std::string> todays = Generations(program, std::string(date) + ".*");
  int number = 1;
  for (const std::string& name : todays)
    number = std::max(number, static_cast<int>(*common::WholeNumber(name.substr(9))) + 1);
  if (number > settings::kMostGenerations) number = MakeWay(program, date, todays);
  const Text folder(dos::JoinDosPath(program.paths.backup_dir.view(), GenerationName(date, number)));
  dos::CheckIo(program.dos.MakeDir(folder.view()), "creating directory", folder);
  return folder;
}

bool RemoveGeneration(Program& program, const Text& folder) {
  const Text search(dos::JoinDosPath(folder.view(), "*.*"));
  auto files = program.dos.Find(search.view(), dos::attr::kArchive | dos::attr::kHidden);
  if (!files) dos::CheckIo(files.error(), "searching", search);
  // Only a folder of the run's own copies goes; one that holds a link or a second name of
  // another file is left whole.
  for (const dos::DirEntry& entry : *files) {
    if (!entry.foreign) continue;
    WriteMessage(program.console,
                 "^12" + dos::JoinDosPath(folder.view(), entry.name) +
                     "^04 is a symbolic link or a file with more than one name; the earlier backup ^12" + folder.str() +
                     "^04 is kept as it is: remove it by hand.",
                 program.settings.plain_output);
    return false;
  }
  for (const dos::DirEntry& entry : *files) {
    const Text file(dos::JoinDosPath(folder.view(), entry.name));
    if (entry.attributes & dos::attr::kReadOnly)
      dos::CheckIo(program.dos.ClearReadOnly(file.view()), "changing attributes of", file);
    dos::CheckIo(program.dos.Delete(file.view()), "deleting", file);
  }
  dos::CheckIo(program.dos.RemoveDir(folder.view()), "removing directory", folder);
  return true;
}

}  // namespace

void KeepGeneration(Program& program, const std::vector<BackupPair>& pairs) {
  if (program.settings.backup_generations <= 0) return;
  // The copies go together, so that every generation is a whole earlier backup.
  if (std::none_of(pairs.begin(), pairs.end(), [&](const BackupPair& pair) {
        return program.dos.Identity(pair.copy.view()) && Differs(program, pair);
      }))
    return;
  const Text folder = NewGenerationFolder(program);
  for (const BackupPair& pair : pairs) {
    // The same copy may stand in two pairs (a listing named EXTENDED.DAT): moved once.
    if (!program.dos.Identity(pair.copy.view())) continue;
    const Text moved(dos::JoinDosPath(folder.view(), dos::LastComponent(pair.copy.view())));
    dos::CheckIo(program.dos.Rename(pair.copy.view(), moved.view()), "moving", pair.copy);
  }
  dos::CheckIo(program.dos.SyncDir(folder.view()), "flushing", folder);
  const std::vector<std::string> kept = Generations(program, "*.*");
  const std::size_t keep = static_cast<std::size_t>(program.settings.backup_generations);
  for (std::size_t i = 0; i + keep < kept.size(); ++i) RemoveGeneration(program, Text(dos::JoinDosPath(program.paths.backup_dir.view(), kept[i])));
}

}  // namespace tunelore
