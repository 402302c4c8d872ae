/* The floor of an archive entry, as bare as a run can be.
 *
 *   unpack_floor loop zip|lzh|arj DIR ARCHIVE...
 *   unpack_floor inproc zip|lzh DIR ARCHIVE...
 *
 * "loop" starts for each archive one child (this program, "zip", "lzh" or "arj" mode) in DIR,
 * waits for it and deletes what it left in DIR. In "zip" and "lzh" mode the child unpacks the
 * archive flat into DIR with libarchive, in process; in "arj" mode it starts arj and waits,
 * as an adapter must. "inproc" unpacks every archive in this one process, one after the
 * other, emptying DIR after each: the limit of any design that unpacks ZIP and LZH archives
 * with libarchive. No listing, no checks, no limits: what tunelore's adapter adds to this is
 * what the benchmark measures. */
#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

static int unpack(const char *kind, const char *path) {
  struct archive *a = archive_read_new();
  if (strcmp(kind, "zip") == 0)
    archive_read_support_format_zip_seekable(a);
  else
    archive_read_support_format_lha(a);
  if (archive_read_open_filename(a, path, 65536) != ARCHIVE_OK) return 1;
  struct archive_entry *entry;
  char buffer[65536];
  while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
    if (archive_entry_filetype(entry) != AE_IFREG) continue;
    const char *name = archive_entry_pathname(entry);
    const char *slash = strrchr(name, '/');
    int fd = open(slash ? slash + 1 : name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return 1;
    la_ssize_t n;
    while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0)
      if (write(fd, buffer, (size_t)n) != n) return 1;
    close(fd);
  }
  archive_read_free(a);
  return 0;
}

static int run(char *const argv[]) {
  pid_t pid = fork();
  if (pid == 0) {
    execv(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

static void empty(const char *dir) {
  DIR *d = opendir(dir);
  struct dirent *e;
  while ((e = readdir(d)) != NULL)
    if (e->d_name[0] != '.') unlinkat(dirfd(d), e->d_name, 0);
  closedir(d);
}

int main(int argc, char **argv) {
  if (argc >= 3 && strcmp(argv[1], "arj") == 0) {
    char *args[] = {"/usr/bin/arj", "e", "-y", "-i", argv[2], NULL};
    return run(args);
  }
  if (argc >= 3 && (strcmp(argv[1], "zip") == 0 || strcmp(argv[1], "lzh") == 0))
    return unpack(argv[1], argv[2]);
  const int in_process = argc >= 5 && strcmp(argv[1], "inproc") == 0 && strcmp(argv[2], "arj") != 0;
  if (argc < 5 || (strcmp(argv[1], "loop") != 0 && !in_process)) {
    fprintf(stderr, "usage: unpack_floor loop zip|lzh|arj DIR ARCHIVE...\n"
                    "       unpack_floor inproc zip|lzh DIR ARCHIVE...\n");
    return 2;
  }
  if (in_process) {
    if (chdir(argv[3]) != 0) return 1;
    for (int i = 4; i < argc; ++i) {
      if (unpack(argv[2], argv[i]) != 0) {
        fprintf(stderr, "unpack_floor: %s failed\n", argv[i]);
        return 1;
      }
      empty(".");
    }
    return 0;
  }
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length < 0) return 1;
  self[length] = '\0';
  if (chdir(argv[3]) != 0) return 1;
  for (int i = 4; i < argc; ++i) {
    char *args[] = {self, argv[2], argv[i], NULL};
    if (run(args) != 0) {
      fprintf(stderr, "unpack_floor: %s failed\n", argv[i]);
      return 1;
    }
    empty(".");
  }
  return 0;
}
