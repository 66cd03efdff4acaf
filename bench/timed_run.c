/* Runs a command once, its output thrown away, and prints "<wall seconds> <peak KiB> <status>
 * <CPU seconds>": the wall time from just before the fork to just after the child is reaped, the
 * kernel's ru_maxrss of the finished child, and its user and system time together (less swayed
 * than the wall time by other work on a busy machine). The scripts alternate two commands through
 * it, run by run. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
  pid_t child;
  int status = 0;
  struct rusage usage;
  double start, end;
  if (argc < 2) {
    fprintf(stderr, "usage: %s COMMAND [ARG...]\n", argv[0]);
    return 2;
  }
  start = Now();
  child = fork();
  if (child < 0) return 2;
  if (child == 0) {
    const int quiet = open("/dev/null", O_RDWR);
    if (quiet >= 0) {
      dup2(quiet, 0);
      dup2(quiet, 1);
      dup2(quiet, 2);
    }
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  if (wait4(child, &status, 0, &usage) < 0) return 2;
  end = Now();
  printf("%.6f %ld %d %.6f\n", end - start, usage.ru_maxrss,
         WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
         (double)usage.ru_utime.tv_sec + (double)usage.ru_utime.tv_usec / 1e6 +
             (double)usage.ru_stime.tv_sec + (double)usage.ru_stime.tv_usec / 1e6);
  return 0;
}
