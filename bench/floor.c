/* floor: the least a run of tunelore over plain modules must do, to give the whole-run
 * benchmark its floor: all of the work the run must do, and nothing more.
 *
 *   floor ACTION LISTING AREA_FOLDER EXTENDED JOURNAL BACKUP_FOLDER
 *
 * First the backup: the listing and EXTENDED.DAT each copied into BACKUP_FOLDER by the
 * kernel (copy_file_range) under a name of its own, synced and renamed over the copy before,
 * then the folder synced. The area folder is read once, its names kept by their capitals for
 * the case-blind lookup. The listing is read 64 KiB at a time; for every 146-byte record the
 * module it names is looked up by its capitals, opened by its host name, asked its status
 * (a file without its write bit is refused), its first 1087 bytes read, closed; the summary
 * line is made from its header and the status line written to a buffered standard output.
 * Then the writes that ACTION says the process mode makes for such an entry:
 *   none        nothing is written (the description is there)
 *   ext-read    the EXTENDED.DAT record that the entry points at is read and written back
 *               unchanged (mode 1 finds the summary among its lines, and writes the record
 *               back all the same)
 *   desc        the listing record is written back with the summary as its description
 *   ext-new     a new EXTENDED.DAT record at the end of the file, then the listing record
 *               that points at it
 *   ext-update  the EXTENDED.DAT record that the entry points at is read and written back
 *               with the summary
 * An entry's writes are one journal entry (a header, a checksum over it, each write's file
 * name, place, old and new bytes), gathered in memory: every 2,048 entries they are written
 * to the journal in one write and synced, and only then are the records of the group
 * written. Before the journal would hold more than 1 MiB, the listing and EXTENDED.DAT are
 * synced and the journal starts again from its first byte. At the end the last group is
 * written the same way and the journal, the listing and EXTENDED.DAT are synced.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum {
  kRecordSize = 146,
  kExtendedSize = 204,
  kHeaderSize = 1087,
  kDescriptionAt = 13,
  kPointerAt = 131,
  kBlock = 65536 / kRecordSize * kRecordSize,
  kEntryHeader = 26,
  kWriteHeader = 18,
  kUnitsPerGroup = 2048,
  kJournalLimit = 1 << 20,
};

static int fail(const char* what, const char* path) {
  perror(path);
  fprintf(stderr, "floor: %s failed\n", what);
  return 1;
}

static int back_up(const char* source, const char* folder) {
  char path[4096], copy[4096];
  const char* base = strrchr(source, '/');
  snprintf(path, sizeof path, "%s/%s", folder, base ? base + 1 : source);
  snprintf(copy, sizeof copy, "%s/NEWCOPY.000", folder);
  int from = open(source, O_RDONLY | O_CLOEXEC);
  if (from < 0) return fail("open", source);
  int to = open(copy, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (to < 0) return fail("create", copy);
  ssize_t n;
  while ((n = copy_file_range(from, NULL, to, NULL, 1 << 30, 0)) > 0) {
  }
  if (n < 0) return fail("copy", copy);
  if (fsync(to) != 0) return fail("fsync", copy);
  close(to);
  close(from);
  if (rename(copy, path) != 0) return fail("rename", copy);
  return 0;
}

/* The area folder's names by their capitals, in an open-addressed table. */
static char* names;          /* each: the capitals, NUL, the host name, NUL */
static size_t names_used, names_room;
static size_t* slots;        /* 1 + offset into names, 0 for none */
static size_t slot_mask;

static uint64_t hash(const char* text) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (; *text; ++text) h = (h ^ (unsigned char)*text) * 0x100000001b3ull;
  return h;
}

static void keep_name(const char* host) {
  size_t length = strlen(host);
  if (names_used + 2 * length + 2 > names_room) {
    names_room = 2 * names_room + 2 * length + 2;
    names = realloc(names, names_room);
  }
  char* upper = names + names_used;
  for (size_t i = 0; i < length; ++i) {
    char ch = host[i];
    upper[i] = ch >= 'a' && ch <= 'z' ? (char)(ch - 32) : ch;
  }
  upper[length] = '\0';
  memcpy(upper + length + 1, host, length + 1);
  size_t slot = hash(upper) & slot_mask;
  while (slots[slot] != 0) slot = (slot + 1) & slot_mask;
  slots[slot] = 1 + names_used;
  names_used += 2 * length + 2;
}

static const char* host_name(const char* upper) {
  for (size_t slot = hash(upper) & slot_mask; slots[slot] != 0; slot = (slot + 1) & slot_mask) {
    const char* kept = names + slots[slot] - 1;
    if (strcmp(kept, upper) == 0) return kept + strlen(kept) + 1;
  }
  return NULL;
}

static int read_folder(int folder, const char* path) {
  struct stat status;
  if (fstat(folder, &status) != 0) return fail("fstat", path);
  DIR* dir = fdopendir(dup(folder));
  if (!dir) return fail("opendir", path);
  size_t count = 0;
  for (struct dirent* e; (e = readdir(dir)) != NULL;) ++count;
  for (slot_mask = 15; slot_mask < 2 * count; slot_mask = 2 * slot_mask + 1) {
  }
  slots = calloc(slot_mask + 1, sizeof *slots);
  rewinddir(dir);
  for (struct dirent* e; (e = readdir(dir)) != NULL;)
    if (e->d_name[0] != '.') keep_name(e->d_name);
  closedir(dir);
  return 0;
}

/* The summary line of a module's header: its title, song length and samples in use. */
static int summary(const unsigned char* header, char* out, size_t room) {
  char title[21];
  int length = 0;
  for (; length < 20 && header[length] != 0; ++length) {
    unsigned char ch = header[length];
    title[length] = ch < 32 ? ' ' : (char)ch;
  }
  while (length > 0 && title[length - 1] == ' ') --length;
  title[length] = '\0';
  int samples = 0;
  for (int i = 0; i < 31; ++i) {
    const unsigned char* sample = header + 20 + 30 * i;
    if ((sample[22] | sample[23]) != 0 && sample[25] != 0) ++samples;
  }
  return snprintf(out, room, "\"%s\" - Length %d.  %d samples.", title, header[950], samples);
}

/* The journal: the group's entries, and the record writes they hold. */
struct held {
  int fd;
  off_t at;
  size_t size;
  size_t new_at; /* in group */
};
static unsigned char* group;
static size_t group_used, group_room;
static struct held held[2 * kUnitsPerGroup];
static size_t held_count, units;
static uint64_t sequence = 1;
static off_t journal_end;
static size_t unit_start, unit_writes;

static void put(unsigned char* at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = (unsigned char)(value >> (8 * i));
}

static uint64_t checksum(const unsigned char* bytes, size_t size) {
  uint64_t sum = 0x9E3779B97F4A7C15ull ^ size;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t word;
    memcpy(&word, bytes + i, 8);
    sum = (sum ^ word) * 0xFF51AFD7ED558CCDull;
    sum ^= sum >> 32;
  }
  for (; i < size; ++i) sum = (sum ^ bytes[i]) * 0x100000001B3ull;
  return sum ^ (sum >> 29);
}

static unsigned char* group_room_for(size_t size) {
  if (group_used + size > group_room) {
    group_room = 2 * group_room + size;
    group = realloc(group, group_room);
  }
  unsigned char* at = group + group_used;
  group_used += size;
  return at;
}

static void begin_unit(void) {
  unit_start = group_used;
  unit_writes = 0;
  group_room_for(kEntryHeader);
}

static void hold(int fd, const char* name, off_t at, const unsigned char* old_bytes,
                 size_t existed, const unsigned char* new_bytes, size_t size) {
  size_t name_length = strlen(name);
  unsigned char* write = group_room_for(kWriteHeader + name_length + 2 * size);
  put(write, name_length, 2);
  put(write + 2, size, 4);
  put(write + 6, existed, 4);
  put(write + 10, (uint64_t)at, 8);
  memcpy(write + kWriteHeader, name, name_length);
  memcpy(write + kWriteHeader + name_length, old_bytes, existed);
  memset(write + kWriteHeader + name_length + existed, 0, size - existed);
  memcpy(write + kWriteHeader + name_length + size, new_bytes, size);
  held[held_count++] = (struct held){fd, at, size,
                                     (size_t)(write - group) + kWriteHeader + name_length + size};
  ++unit_writes;
}

static int flush_group(int journal, int listing, int extended, int checkpoint) {
  if (group_used > 0) {
    if (pwrite(journal, group, group_used, journal_end) != (ssize_t)group_used) return 1;
    if (fsync(journal) != 0) return 1;
    journal_end += (off_t)group_used;
    for (size_t i = 0; i < held_count; ++i)
      if (pwrite(held[i].fd, group + held[i].new_at, held[i].size, held[i].at) != (ssize_t)held[i].size)
        return 1;
  }
  group_used = held_count = units = 0;
  if (checkpoint) {
    if (fsync(listing) != 0 || fsync(extended) != 0) return 1;
    journal_end = 0;
  }
  return 0;
}

static int end_unit(int journal, int listing, int extended) {
  if (unit_writes == 0) {
    group_used = unit_start;
    return 0;
  }
  size_t length = group_used - unit_start;
  unsigned char* entry = group + unit_start;
  memcpy(entry, "TLJ2", 4);
  put(entry + 12, sequence++, 8);
  put(entry + 20, unit_writes, 2);
  put(entry + 22, length, 4);
  put(entry + 4, checksum(entry + 12, length - 12), 8);
  ++units;
  if (journal_end + (off_t)group_used > kJournalLimit) {
    /* The group before this entry goes out, and the entry starts the journal afresh. */
    struct held last[2];
    const size_t writes = unit_writes, kept = held_count - writes;
    memcpy(last, held + kept, writes * sizeof *held);
    group_used = unit_start;
    held_count = kept;
    if (flush_group(journal, listing, extended, 1)) return 1;
    memmove(group, group + unit_start, length);
    group_used = length;
    for (size_t i = 0; i < writes; ++i) {
      last[i].new_at -= unit_start;
      held[held_count++] = last[i];
    }
    units = 1;
  }
  if (units >= kUnitsPerGroup) return flush_group(journal, listing, extended, 0);
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 7) {
    fprintf(stderr,
            "usage: floor none|desc|ext-new|ext-update|ext-read LISTING AREA_FOLDER EXTENDED "
            "JOURNAL BACKUP_FOLDER\n");
    return 2;
  }
  const char* action = argv[1];
  const char *listing_name = argv[2], *extended_name = argv[4];
  const int writes_desc = strcmp(action, "desc") == 0;
  const int adds_extended = strcmp(action, "ext-new") == 0;
  const int updates_extended = strcmp(action, "ext-update") == 0;
  const int reads_extended = strcmp(action, "ext-read") == 0;
  if (!writes_desc && !adds_extended && !updates_extended && !reads_extended &&
      strcmp(action, "none") != 0) {
    fprintf(stderr, "floor: unknown action %s\n", action);
    return 2;
  }
  if (back_up(listing_name, argv[6]) || back_up(extended_name, argv[6])) return 1;
  int backup_folder = open(argv[6], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (backup_folder < 0 || fsync(backup_folder) != 0) return fail("fsync", argv[6]);
  close(backup_folder);

  int area = open(argv[3], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (area < 0) return fail("open", argv[3]);
  if (read_folder(area, argv[3])) return 1;
  int listing = open(listing_name, O_RDWR | O_CLOEXEC);
  if (listing < 0) return fail("open", listing_name);
  int extended = open(extended_name, O_RDWR | O_CLOEXEC);
  if (extended < 0) return fail("open", extended_name);
  int journal = open(argv[5], O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (journal < 0) return fail("open", argv[5]);
  struct stat status;
  if (fstat(extended, &status) != 0) return fail("fstat", extended_name);
  off_t extended_size = status.st_size;

  static unsigned char block[kBlock];
  unsigned char record[kRecordSize];
  unsigned char line_record[kExtendedSize], old_line_record[kExtendedSize];
  unsigned char header[kHeaderSize];
  char line[96];
  long index = 0;
  for (off_t block_at = 0;; block_at += kBlock) {
    ssize_t got = pread(listing, block, kBlock, block_at);
    if (got < 0) return fail("read", listing_name);
    if (got < kRecordSize) break;
    for (ssize_t in = 0; in + kRecordSize <= got; in += kRecordSize, ++index) {
      const unsigned char* old_record = block + in;
      const off_t at = block_at + in;
      const int stored = old_record[0] < 12 ? old_record[0] : 12;
      char upper[13];
      int length = 0;
      for (int i = 0; i < stored; ++i) {
        unsigned char ch = old_record[1 + i];
        if (ch != ' ') upper[length++] = ch >= 'a' && ch <= 'z' ? (char)(ch - 32) : (char)ch;
      }
      upper[length] = '\0';
      const char* host = host_name(upper);
      if (!host) return fail("lookup", upper);
      int module = openat(area, host, O_RDWR | O_CLOEXEC);
      if (module < 0) return fail("open", host);
      if (fstat(module, &status) != 0 || (status.st_mode & 0222) == 0) return fail("fstat", host);
      if (read(module, header, kHeaderSize) != kHeaderSize) return fail("read", host);
      close(module);
      int summary_length = summary(header, line, sizeof line);
      printf(" Now processing %.*s ...  Please wait ...\n", stored, (const char*)old_record + 1);

      begin_unit();
      memcpy(record, old_record, kRecordSize);
      if (reads_extended || updates_extended) {
        int32_t pointer;
        memcpy(&pointer, old_record + kPointerAt, 4);
        const off_t line_at = (off_t)pointer * kExtendedSize;
        if (pread(extended, old_line_record, kExtendedSize, line_at) != kExtendedSize)
          return fail("read", extended_name);
        memcpy(line_record, old_line_record, kExtendedSize);
        if (updates_extended) {
          line_record[0] = (unsigned char)summary_length;
          memcpy(line_record + 1, line, (size_t)summary_length);
        }
        hold(extended, extended_name, line_at, old_line_record, kExtendedSize, line_record,
             kExtendedSize);
      } else if (adds_extended) {
        memset(line_record, 0, kExtendedSize);
        line_record[0] = (unsigned char)summary_length;
        memcpy(line_record + 1, line, (size_t)summary_length);
        hold(extended, extended_name, extended_size, line_record, 0, line_record, kExtendedSize);
        int32_t pointer = (int32_t)(extended_size / kExtendedSize);
        memcpy(record + kPointerAt, &pointer, 4);
        extended_size += kExtendedSize;
      } else if (writes_desc) {
        record[kDescriptionAt] = (unsigned char)summary_length;
        memcpy(record + kDescriptionAt + 1, line, (size_t)summary_length);
      }
      if (writes_desc || adds_extended)
        hold(listing, listing_name, at, old_record, kRecordSize, record, kRecordSize);
      if (end_unit(journal, listing, extended)) return fail("write", argv[5]);
    }
  }
  if (flush_group(journal, listing, extended, 0)) return fail("write", argv[5]);
  if (fsync(listing) != 0) return fail("fsync", listing_name);
  if (fsync(extended) != 0) return fail("fsync", extended_name);
  close(journal);
  close(extended);
  close(listing);
  close(area);
  printf("%ld records\n", index);
  return 0;
}
