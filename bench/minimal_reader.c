/* The floor of any reader of what "osvtool show" reads (name 4, money 4, party 6, items 60 + 10
 * bytes): open, five preads, close, nothing printed. For comparison only: the yardstick, which
 * reads as the save's access model has every reader read and prints the same lines, is
 * many_reader.c. */
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
  static const struct {
    off_t offset;
    size_t count;
  } kReads[] = {{6674, 4}, {5834, 4}, {5687, 6}, {5760, 60}, {5820, 10}};
  unsigned char buffer[64];
  int fd;
  size_t i;
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  for (i = 0; i < sizeof kReads / sizeof kReads[0]; ++i) {
    if (pread(fd, buffer, kReads[i].count, kReads[i].offset) != (ssize_t)kReads[i].count) {
      close(fd);
      return 1;
    }
  }
  close(fd);
  return 0;
}
