/* Plans 55000002 Hz for the nominal board and for a board 2 ppb fast, and
 * writes both PLL outputs, one per line. */
#include <synthplan/plan.h>

#include "semihost.h"

static int put_pllout(const struct synthplan_board* board) {
  struct synthplan_plan p;
  char text[SYNTHPLAN_FIXED6_MAX + 1];
  if (!synthplan_make_plan_for(board, 55000002, &p)) {
    return 1;
  }
  char* end = synthplan_write_fixed6(text, p.pllout);
  *end++ = '\n';
  semihost_write(text, (size_t)(end - text));
  return 0;
}

int main(void) {
  const struct synthplan_board nominal = SYNTHPLAN_NOMINAL_BOARD;
  const struct synthplan_board calibrated = {80000000160, 10644691, 23, 10700, 110};
  return put_pllout(&nominal) | put_pllout(&calibrated);
}
