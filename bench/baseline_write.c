/* The floor under any writer of a table: the same bytes, already in memory,
 * written to standard output with large write() calls. Reads the file named
 * by its argument first, whole, then writes it, and prints on standard
 * error the seconds the writing took, which is all that it measures. */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: baseline_write FILE\n", stderr);
    return 2;
  }
  FILE* in = fopen(argv[1], "rb");
  if (in == NULL || fseek(in, 0, SEEK_END) != 0) {
    return 1;
  }
  const long size = ftell(in);
  rewind(in);
  char* text = malloc((size_t)size);
  if (text == NULL || fread(text, 1, (size_t)size, in) != (size_t)size) {
    return 1;
  }
  fclose(in);
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  const size_t chunk = (size_t)1 << 20;
  for (long done = 0; done < size;) {
    const size_t part = (size_t)(size - done) < chunk ? (size_t)(size - done) : chunk;
    const ssize_t n = write(STDOUT_FILENO, text + done, part);
    if (n <= 0) {
      return 1;
    }
    done += n;
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  fprintf(stderr, "%.6f\n",
          (double)(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) / 1e9);
  free(text);
  return 0;
}
