/* floor: the least a run of tunelore over plain modules must do, as bare system calls, to
 * give the whole-run benchmark its floor.
 *
 *   floor ACTION LISTING AREA_FOLDER EXTENDED JOURNAL BACKUP_FOLDER
 *
 * First the backup: the listing and EXTENDED.DAT copied into BACKUP_FOLDER by the kernel
 * (copy_file_range) and synced, then the folder synced. Then for every 146-byte record of the
 * listing: read it, open the module it names in AREA_FOLDER (the name without blanks, in lower
 * case, as the benchmark stores the files, so no lookup), ask its status (DOS's read-only
 * rule, which the kernel does not apply for root), read its first 1087 bytes, close it, and
 * make the writes that ACTION says the process mode makes for such an entry, each record
 * write preceded by one write of its journal entry (name, place, old and new bytes):
 *   none        nothing is read or written beyond the module (the description is there)
 *   ext-read    the EXTENDED.DAT record that the entry points at is read and written back
 *               unchanged (mode 1 finds the summary among its lines, and writes the record
 *               back all the same)
 *   desc        the listing record is written back with a new description
 *   ext-new     a new EXTENDED.DAT record at the end of the file, then the listing record
 *               that points at it
 *   ext-update  the EXTENDED.DAT record that the entry points at is read and written back
 * EXTENDED.DAT stays open for the whole run. The journal is synced as tunelore syncs its own,
 * after every 2,048 entries, and the listing and EXTENDED.DAT each time 1 MiB of journal
 * entries have been written since (before tunelore's journal starts afresh). At the end the
 * journal, the listing and EXTENDED.DAT are synced.
 */
#define _GNU_SOURCE
#include <ctype.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum {
  kRecordSize = 146,
  kExtendedSize = 204,
  kHeaderSize = 1087,
  kDescriptionAt = 13,
  kPointerAt = 131,
  kJournalHeader = 30,
};

static int fail(const char* what, const char* path) {
  perror(path);
  fprintf(stderr, "floor: %s failed\n", what);
  return 1;
}

static int copy_into(const char* source, const char* folder) {
  char path[4096];
  const char* base = strrchr(source, '/');
  snprintf(path, sizeof path, "%s/%s", folder, base ? base + 1 : source);
  int from = open(source, O_RDONLY);
  if (from < 0) return fail("open", source);
  int to = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (to < 0) return fail("create", path);
  ssize_t n;
  while ((n = copy_file_range(from, NULL, to, NULL, 1 << 30, 0)) > 0) {
  }
  if (n < 0) return fail("copy", path);
  if (fsync(to) != 0) return fail("fsync", path);
  close(to);
  close(from);
  return 0;
}

enum { kEntriesPerSync = 2048, kJournalRound = 1 << 20 };
static size_t journal_bytes; /* written since the data files were last synced */

/* The journal entry of a record write: as large as tunelore's, written over the last one. */
static int journal_write(int journal, const char* name, const unsigned char* old_bytes,
                         const unsigned char* new_bytes, size_t size) {
  static unsigned char entry[kJournalHeader + 4096 + 2 * 1024];
  size_t name_length = strlen(name);
  memcpy(entry + kJournalHeader, name, name_length);
  memcpy(entry + kJournalHeader + name_length, old_bytes, size);
  memcpy(entry + kJournalHeader + name_length + size, new_bytes, size);
  size_t length = kJournalHeader + name_length + 2 * size;
  journal_bytes += length;
  return pwrite(journal, entry, length, 0) == (ssize_t)length ? 0 : -1;
}

int main(int argc, char** argv) {
  if (argc != 7) {
    fprintf(stderr,
            "usage: floor none|desc|ext-new|ext-update|ext-read LISTING AREA_FOLDER EXTENDED "
            "JOURNAL "
            "BACKUP_FOLDER\n");
    return 2;
  }
  const char* action = argv[1];
  const int writes_desc = strcmp(action, "desc") == 0;
  const int adds_extended = strcmp(action, "ext-new") == 0;
  const int updates_extended = strcmp(action, "ext-update") == 0;
  const int reads_extended = strcmp(action, "ext-read") == 0;
  if (!writes_desc && !adds_extended && !updates_extended && !reads_extended &&
      strcmp(action, "none") != 0) {
    fprintf(stderr, "floor: unknown action %s\n", action);
    return 2;
  }
  if (copy_into(argv[2], argv[6]) || copy_into(argv[4], argv[6])) return 1;
  int backup_folder = open(argv[6], O_RDONLY | O_DIRECTORY);
  if (backup_folder < 0 || fsync(backup_folder) != 0) return fail("fsync", argv[6]);
  close(backup_folder);

  int listing = open(argv[2], O_RDWR);
  if (listing < 0) return fail("open", argv[2]);
  int extended = open(argv[4], O_RDWR);
  if (extended < 0) return fail("open", argv[4]);
  int journal = open(argv[5], O_RDWR | O_CREAT, 0644);
  if (journal < 0) return fail("open", argv[5]);
  off_t extended_size = lseek(extended, 0, SEEK_END);

  unsigned char record[kRecordSize], old_record[kRecordSize];
  unsigned char line_record[kExtendedSize], old_line_record[kExtendedSize];
  unsigned char header[kHeaderSize];
  char path[4096];
  static const char description[] = "\"bench\" - Length 1.  4 samples.";
  long index = 0;
  for (;; ++index) {
    if (index > 0 && index % kEntriesPerSync == 0 && fsync(journal) != 0) return fail("fsync", argv[5]);
    if (journal_bytes >= kJournalRound) {
      if (fsync(listing) != 0) return fail("fsync", argv[2]);
      if (fsync(extended) != 0) return fail("fsync", argv[4]);
      journal_bytes = 0;
    }
    const off_t at = (off_t)index * kRecordSize;
    ssize_t got = pread(listing, record, kRecordSize, at);
    if (got == 0) break;
    if (got != kRecordSize) return fail("read", argv[2]);
    memcpy(old_record, record, kRecordSize);

    int length = snprintf(path, sizeof path, "%s/", argv[3]);
    for (int i = 0; i < record[0] && i < 12; ++i) {
      unsigned char ch = record[1 + i];
      if (ch != ' ') path[length++] = (char)tolower(ch);
    }
    path[length] = '\0';
    int module = open(path, O_RDWR);
    if (module < 0) return fail("open", path);
    struct stat status;
    if (fstat(module, &status) != 0 || (status.st_mode & 0222) == 0) return fail("fstat", path);
    if (read(module, header, kHeaderSize) < 0) return fail("read", path);
    close(module);

    if (reads_extended) {
      int32_t pointer;
      memcpy(&pointer, record + kPointerAt, 4);
      const off_t line_at = (off_t)pointer * kExtendedSize;
      if (pread(extended, old_line_record, kExtendedSize, line_at) != kExtendedSize) {
        return fail("read", argv[4]);
      }
      if (journal_write(journal, argv[4], old_line_record, old_line_record, kExtendedSize) ||
          pwrite(extended, old_line_record, kExtendedSize, line_at) != kExtendedSize) {
        return fail("write", argv[4]);
      }
    } else if (adds_extended || updates_extended) {
      off_t line_at;
      if (adds_extended) {
        line_at = extended_size;
        memset(old_line_record, 0, kExtendedSize);
        extended_size += kExtendedSize;
      } else {
        int32_t pointer;
        memcpy(&pointer, record + kPointerAt, 4);
        line_at = (off_t)pointer * kExtendedSize;
        if (pread(extended, old_line_record, kExtendedSize, line_at) != kExtendedSize) {
          return fail("read", argv[4]);
        }
      }
      memcpy(line_record, old_line_record, kExtendedSize);
      line_record[0] = (unsigned char)(sizeof description - 1);
      memcpy(line_record + 1, description, sizeof description - 1);
      if (journal_write(journal, argv[4], old_line_record, line_record, kExtendedSize) ||
          pwrite(extended, line_record, kExtendedSize, line_at) != kExtendedSize) {
        return fail("write", argv[4]);
      }
      if (adds_extended) {
        int32_t pointer = (int32_t)(line_at / kExtendedSize);
        memcpy(record + kPointerAt, &pointer, 4);
      }
    } else if (writes_desc) {
      record[kDescriptionAt] = (unsigned char)(sizeof description - 1);
      memcpy(record + kDescriptionAt + 1, description, sizeof description - 1);
    }
    if (writes_desc || adds_extended) {
      if (journal_write(journal, argv[2], old_record, record, kRecordSize) ||
          pwrite(listing, record, kRecordSize, at) != kRecordSize) {
        return fail("write", argv[2]);
      }
    }
  }
  if (fsync(journal) != 0) return fail("fsync", argv[5]);
  if (fsync(listing) != 0) return fail("fsync", argv[2]);
  if (fsync(extended) != 0) return fail("fsync", argv[4]);
  close(journal);
  close(extended);
  close(listing);
  printf("%ld records\n", index);
  return 0;
}
