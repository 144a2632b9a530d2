/* The plan without its text: the flash of synthplan_make_plan by itself. */
#include <synthplan/plan.h>

#include "semihost.h"

int main(void) {
  struct synthplan_plan p;
  /* volatile, so the plan is worked out at run time. */
  volatile int32_t desired = 55000002;
  return synthplan_make_plan(desired, &p) && p.ndiv == 118 ? 0 : 1;
}
