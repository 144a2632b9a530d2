/* The smallest useful firmware: plans one frequency and writes its PLL
 * output as text. Its size is the flash the plan costs a board. */
#include <synthplan/plan.h>

#include "semihost.h"

int main(void) {
  struct synthplan_plan p;
  char text[SYNTHPLAN_FIXED6_MAX + 1];
  if (!synthplan_make_plan(55000002, &p)) {
    return 1;
  }
  char* end = synthplan_write_fixed6(text, p.pllout);
  *end++ = '\n';
  semihost_write(text, (size_t)(end - text));
  return 0;
}
