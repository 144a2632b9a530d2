/* Firmware for a board of its own: plans one frequency for a DDS clock
 * measured 2 ppb fast and writes its PLL output as text. Its size is the
 * flash that a calibrated plan costs. */
#include <synthplan/plan.h>

#include "semihost.h"

int main(void) {
  static const struct synthplan_board board = {80000000160, 10644691, 23, 10700, 110};
  struct synthplan_plan p;
  char text[SYNTHPLAN_FIXED6_MAX + 1];
  if (!synthplan_make_plan_for(&board, 55000002, &p)) {
    return 1;
  }
  char* end = synthplan_write_fixed6(text, p.pllout);
  *end++ = '\n';
  semihost_write(text, (size_t)(end - text));
  return 0;
}
