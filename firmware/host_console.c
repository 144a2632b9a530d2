/* The check programs' console on the host: standard output. */
#include <stdio.h>
#include <stdlib.h>

#include "semihost.h"

void semihost_write(const char* text, size_t size) {
  if (fwrite(text, 1, size, stdout) != size) {
    exit(1);
  }
}

void semihost_exit(bool success) { exit(fflush(stdout) == 0 && success ? 0 : 1); }
