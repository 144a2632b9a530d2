/* The smallest start-up a Cortex-M needs to run C: a vector table, then
 * .data copied from flash and .bss cleared before main. Any fault ends the
 * run as a failure. */
#include <stdint.h>

#include "semihost.h"

int main(void);

/* Laid out by cortex-m.ld. */
extern uint32_t __data_load[], __data_start[], __data_end[], __bss_start[], __bss_end[];
extern uint32_t __stack_top[];

void reset_handler(void) __attribute__((noreturn));
void fault_handler(void) __attribute__((noreturn));

void reset_handler(void) {
  for (uint32_t *from = __data_load, *to = __data_start; to < __data_end;) {
    *to++ = *from++;
  }
  for (uint32_t* to = __bss_start; to < __bss_end;) {
    *to++ = 0;
  }
#if defined(__ARM_FP)
  /* The hard-float calling convention passes doubles in FPU registers: turn
   * on coprocessors 10 and 11 before the first one is touched. */
  *(volatile uint32_t*)0xe000ed88 |= UINT32_C(0xf) << 20;
  __asm__ volatile("dsb\n\tisb" ::: "memory");
#endif
  semihost_exit(main() == 0);
}

void fault_handler(void) {
  static const char message[] = "fault\n";
  semihost_write(message, sizeof message - 1);
  semihost_exit(false);
}

typedef void (*vector)(void);

/* The initial stack pointer, then reset, NMI, hard fault and the faults of
 * the larger cores. */
__attribute__((section(".vectors"), used)) static const vector vectors[] = {
    (vector)(uintptr_t)__stack_top,
    reset_handler,
    fault_handler, /* NMI */
    fault_handler, /* hard fault */
    fault_handler, /* memory management */
    fault_handler, /* bus fault */
    fault_handler, /* usage fault */
};
