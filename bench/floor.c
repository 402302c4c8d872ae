/* floor: the least a run of "tunelore LISTING 3" over plain modules must do, as bare system
 * calls, to give the whole-run benchmark its floor. For every 146-byte record of the listing:
 * read it, open the module it names in the area folder (the name without blanks, in lower
 * case, as the benchmark stores the files), read its first 1087 bytes, close it, write the
 * record back with a new description, and list the (empty) scratch folder.
 *
 *   floor LISTING AREA_FOLDER SCRATCH_FOLDER
 */
#include <ctype.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { kRecordSize = 146, kHeaderSize = 1087, kDescriptionAt = 13 };

static int fail(const char* what, const char* path) {
  perror(path);
  fprintf(stderr, "floor: %s failed\n", what);
  return 1;
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: floor LISTING AREA_FOLDER SCRATCH_FOLDER\n");
    return 2;
  }
  int listing = open(argv[1], O_RDWR);
  if (listing < 0) return fail("open", argv[1]);

  unsigned char record[kRecordSize];
  unsigned char header[kHeaderSize];
  char path[4096];
  static const char description[] = "\"bench\" - Length 1.  4 samples.";
  long index = 0;
  for (;; ++index) {
    ssize_t got = pread(listing, record, kRecordSize, (off_t)index * kRecordSize);
    if (got == 0) break;
    if (got != kRecordSize) return fail("read", argv[1]);

    int at = snprintf(path, sizeof path, "%s/", argv[2]);
    for (int i = 0; i < record[0] && i < 12; ++i) {
      unsigned char ch = record[1 + i];
      if (ch != ' ') path[at++] = (char)tolower(ch);
    }
    path[at] = '\0';
    int module = open(path, O_RDWR);
    if (module < 0) return fail("open", path);
    if (read(module, header, kHeaderSize) < 0) return fail("read", path);
    close(module);

    record[kDescriptionAt] = (unsigned char)(sizeof description - 1);
    memcpy(record + kDescriptionAt + 1, description, sizeof description - 1);
    if (pwrite(listing, record, kRecordSize, (off_t)index * kRecordSize) != kRecordSize) {
      return fail("write", argv[1]);
    }

    DIR* scratch = opendir(argv[3]);
    if (!scratch) return fail("opendir", argv[3]);
    while (readdir(scratch)) {
    }
    closedir(scratch);
  }
  close(listing);
  printf("%ld records\n", index);
  return 0;
}
