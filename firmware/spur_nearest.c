/* Firmware that plans and weighs a spur: the nearest plan of one frequency
 * for a DDS clock measured 2 ppb fast, then the worst spur of its tuning
 * word for a 14-bit sine table within a 20 kHz loop, its offset and level
 * written as text. Its size beside plan_nearest's is the flash the spur
 * model costs, its double arithmetic in software included. */
#include <synthplan/plan.h>

#include "semihost.h"

int main(void) {
  static const struct synthplan_board board = {80000000160, 10644691, 23, 10700, 110};
  struct synthplan_plan p;
  struct synthplan_spur s;
  char text[2 * SYNTHPLAN_FIXED6_MAX + 2];
  if (!synthplan_make_nearest_plan(&board, 2147483000, &p) ||
      !synthplan_worst_spur(&board, p.ftw, 14, 20000, &s)) {
    return 1;
  }
  char* end = synthplan_write_fixed6(text, s.offset_hz);
  *end++ = ',';
  end = synthplan_write_fixed6(end, s.dbc);
  *end++ = '\n';
  semihost_write(text, (size_t)(end - text));
  return 0;
}
