#include "semihost.h"

#include <stdint.h>

enum {
  sys_open = 0x01,
  sys_write = 0x05,
  sys_exit = 0x18,
  adp_stopped_application_exit = 0x20026,
  adp_stopped_run_time_error = 0x20023,
};

/* A semihosting call: the operation in r0, its argument in r1, then the
 * breakpoint that the host traps. */
static uintptr_t semihost_call(uintptr_t operation, uintptr_t argument) {
  register uintptr_t r0 __asm__("r0") = operation;
  register uintptr_t r1 __asm__("r1") = argument;
  __asm__ volatile("bkpt 0xab" : "+r"(r0) : "r"(r1) : "memory");
  return r0;
}

void semihost_write(const char* text, size_t size) {
  /* The console is the special file ":tt", opened for writing (mode 4). */
  static uintptr_t console;
  static bool opened;
  if (!opened) {
    const uintptr_t open_block[3] = {(uintptr_t) ":tt", 4, 3};
    console = semihost_call(sys_open, (uintptr_t)open_block);
    opened = true;
  }
  const uintptr_t write_block[3] = {console, (uintptr_t)text, size};
  semihost_call(sys_write, (uintptr_t)write_block);
}

void semihost_exit(bool success) {
  semihost_call(sys_exit, success ? adp_stopped_application_exit : adp_stopped_run_time_error);
  for (;;) {
  }
}
