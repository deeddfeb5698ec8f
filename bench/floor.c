/* The floor for a small file: what any tool that rewrites filter.tmp beside
 * itself must do, and nothing else. It finds its own directory, reads the
 * file whole, writes the same bytes to a fresh temporary file beside it,
 * flushes that to disk, renames it over the file and flushes the directory,
 * as filterconv does, but converts nothing. Built static, like the tool. */
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

int main(void) {
  char dir[PATH_MAX + 32];
  ssize_t n = readlink("/proc/self/exe", dir, PATH_MAX);
  if (n <= 0) return 1;
  dir[n] = '\0';
  char *slash = strrchr(dir, '/');
  if (!slash) return 1;
  *slash = '\0';

  char path[PATH_MAX + 64], temp[PATH_MAX + 64];
  strcpy(path, dir);
  strcat(path, "/filter.tmp");
  strcpy(temp, dir);
  strcat(temp, "/.filter.tmp.XXXXXX");

  int in = open(path, O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (in < 0 || fstat(in, &st) != 0) return 1;
  size_t size = (size_t)st.st_size;
  char *data = malloc(size + 1);
  size_t got = 0;
  while (data && got < size) {
    ssize_t r = read(in, data + got, size - got);
    if (r <= 0) return 1;
    got += (size_t)r;
  }
  close(in);

  int out = mkstemp(temp);
  if (out < 0) return 1;
  fchmod(out, st.st_mode & 07777);
  for (size_t put = 0; put < got;) {
    ssize_t w = write(out, data + put, got - put);
    if (w <= 0) return 1;
    put += (size_t)w;
  }
  if (fsync(out) != 0 || close(out) != 0 || rename(temp, path) != 0) return 1;
  int d = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d >= 0) {
    fsync(d);
    close(d);
  }
  return 0;
}
