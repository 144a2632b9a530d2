/* Talking to the debugger or emulator through Arm semihosting: the check
 * programs' only output, and how they end. */
#ifndef SYNTHPLAN_FIRMWARE_SEMIHOST_H
#define SYNTHPLAN_FIRMWARE_SEMIHOST_H

#include <stdbool.h>
#include <stddef.h>

/* Writes size bytes to the host's console. */
void semihost_write(const char* text, size_t size);

/* Ends the run: QEMU exits with status 0 for success, 1 otherwise. */
void semihost_exit(bool success) __attribute__((noreturn));

#endif
