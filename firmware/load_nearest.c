/* Firmware that loads its chips: the nearest plan of one frequency for a
 * DDS clock measured 2 ppb fast, then the example board's three registers
 * packed for it, each register's bytes in the order they are sent, written
 * as hexadecimal text ("load,00005c,000e19,..."). Its size beside
 * plan_nearest's is the flash the packer costs. */
#include <synthplan/plan.h>

#include "example_layout.h"
#include "semihost.h"

int main(void) {
  static const struct synthplan_board board = {80000000160, 10644691, 23, 10700, 110};
  struct synthplan_plan p;
  char text[5 + EXAMPLE_REGISTER_COUNT * (2 * SYNTHPLAN_LOAD_BYTES_MAX + 1) + 1];
  char* end = text;
  if (!synthplan_make_nearest_plan(&board, 2147483000, &p)) {
    return 1;
  }
  for (const char* at = "load"; *at != 0; ++at) {
    *end++ = *at;
  }
  for (size_t i = 0; i < EXAMPLE_REGISTER_COUNT; ++i) {
    uint8_t bytes[SYNTHPLAN_LOAD_BYTES_MAX];
    const size_t count = synthplan_pack_register(&example_registers[i], board.r1, p.ndiv,
                                                 (uint32_t)p.ftw, bytes, sizeof bytes);
    if (count == 0) {
      return 1;
    }
    *end++ = ',';
    for (size_t k = 0; k < count; ++k) {
      *end++ = "0123456789abcdef"[bytes[k] >> 4];
      *end++ = "0123456789abcdef"[bytes[k] & 15];
    }
  }
  *end++ = '\n';
  semihost_write(text, (size_t)(end - text));
  return 0;
}
